/** A form row: a label bound to its control, with an optional hint and error tied to it for screen readers. */
import { Slot } from 'radix-ui';
import type { ReactElement, ReactNode } from 'react';
import { Label } from '@/components/ui/label';
import {
  Select,
  SelectContent,
  SelectItem,
  SelectTrigger,
  SelectValue,
} from '@/components/ui/select';
import { Switch } from '@/components/ui/switch';
import { cn } from '@/lib/utils';

/** What a field hands its control: the id its label points at, and the texts that describe it. */
export interface FieldControlProps {
  id?: string;
  'aria-describedby'?: string;
  'aria-invalid'?: boolean;
}

interface FormFieldProps {
  id: string;
  label: ReactNode;
  /** Shown under the control and read with it. */
  hint?: ReactNode;
  /** Shown under the control in red; marks the control invalid. */
  error?: ReactNode;
  /** Layout of the row within its form (a grid span, say). */
  className?: string;
  labelClassName?: string;
  /** One control (an Input, a Textarea, a SelectControl, ...): it receives the id and aria props. */
  children: ReactElement;
}

export function FormField({
  id,
  label,
  hint,
  error,
  className,
  labelClassName,
  children,
}: FormFieldProps) {
  const hintId = hint ? `${id}-hint` : undefined;
  const errorId = error ? `${id}-error` : undefined;
  const describedBy = [hintId, errorId].filter(Boolean).join(' ') || undefined;
  return (
    <div className={cn('space-y-1.5', className)}>
      <Label htmlFor={id} className={labelClassName}>
        {label}
      </Label>
      <Slot.Root id={id} aria-describedby={describedBy} aria-invalid={error ? true : undefined}>
        {children}
      </Slot.Root>
      {hint && (
        <p id={hintId} className="text-xs text-muted-foreground">
          {hint}
        </p>
      )}
      {error && (
        <p id={errorId} className="text-sm text-destructive">
          {error}
        </p>
      )}
    </div>
  );
}

/** A label for a set of controls (checkboxes, a row of buttons): it names the group for screen readers. */
export function FieldGroup({
  id,
  label,
  className,
  children,
}: {
  id: string;
  label: ReactNode;
  className?: string;
  children: ReactNode;
}) {
  const labelId = `${id}-label`;
  return (
    <div role="group" aria-labelledby={labelId} className={cn('space-y-1.5', className)}>
      <p id={labelId} className="text-sm leading-none font-medium">
        {label}
      </p>
      {children}
    </div>
  );
}

export interface SelectOption {
  value: string | number;
  label: string;
}

interface SelectControlProps extends FieldControlProps {
  value: string;
  onChange: (value: string) => void;
  options: SelectOption[];
  placeholder?: string;
  disabled?: boolean;
  className?: string;
}

/** A chooser of fixed options; the field's id and aria props land on the button that opens it. */
export function SelectControl({
  value,
  onChange,
  options,
  placeholder,
  disabled,
  className,
  ...control
}: SelectControlProps) {
  return (
    <Select value={value} onValueChange={onChange} disabled={disabled}>
      <SelectTrigger {...control} className={cn('w-full', className)}>
        <SelectValue placeholder={placeholder} />
      </SelectTrigger>
      <SelectContent>
        {options.map((option) => (
          <SelectItem key={option.value} value={String(option.value)}>
            {option.label}
          </SelectItem>
        ))}
      </SelectContent>
    </Select>
  );
}

type SelectFieldProps = Omit<FormFieldProps, 'children' | 'labelClassName'> &
  Omit<SelectControlProps, keyof FieldControlProps | 'className'> & {
    /** Width of the chooser (the row keeps its own layout). */
    controlClassName?: string;
  };

/** A labelled chooser of fixed options: the most common form row. */
export function SelectField({
  id,
  label,
  hint,
  error,
  className,
  controlClassName,
  ...select
}: SelectFieldProps) {
  return (
    <FormField id={id} label={label} hint={hint} error={error} className={className}>
      <SelectControl {...select} className={controlClassName} />
    </FormField>
  );
}

/** A labelled on/off switch: the label (and an optional description, read with the switch) on the left. */
export function SwitchField({
  id,
  label,
  description,
  checked,
  onChange,
  className,
}: {
  id: string;
  label: ReactNode;
  description?: ReactNode;
  checked: boolean;
  onChange: (on: boolean) => void;
  className?: string;
}) {
  const descriptionId = description ? `${id}-description` : undefined;
  return (
    <div className={cn('flex items-center justify-between gap-4', className)}>
      <div className="space-y-1">
        <Label htmlFor={id}>{label}</Label>
        {description && (
          <p id={descriptionId} className="text-sm text-muted-foreground">
            {description}
          </p>
        )}
      </div>
      <Switch
        id={id}
        checked={checked}
        onCheckedChange={onChange}
        aria-describedby={descriptionId}
      />
    </div>
  );
}
