/** A form row: a label bound to its control, with an optional hint and error tied to it for screen readers. */
import { Slot } from 'radix-ui';
import type { ReactElement, ReactNode } from 'react';
import { Label } from '@/components/ui/label';
import { cn } from '@/lib/utils';

/** What a field hands its control: the id its label points at, and the texts that describe it. */
export interface FieldControlProps {
  id?: string;
  'aria-describedby'?: string;
  'aria-invalid'?: boolean;
}

export interface FormFieldProps {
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
