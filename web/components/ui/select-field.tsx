/** A labelled chooser of fixed options, in its own module: pages without one never load the dropdown. */
import { type FieldControlProps, FormField, type FormFieldProps } from '@/components/ui/form-field';
import {
  Select,
  SelectContent,
  SelectItem,
  SelectTrigger,
  SelectValue,
} from '@/components/ui/select';
import { cn } from '@/lib/utils';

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
