import { fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { FieldGroup, FormField } from '@/components/ui/form-field';
import { SelectField } from '@/components/ui/select-field';
import { SwitchField } from '@/components/ui/switch-field';
import { Input } from '@/components/ui/input';
import { Textarea } from '@/components/ui/textarea';

describe('FormField', () => {
  it.each([
    ['an input', <Input key="i" />],
    ['a textarea', <Textarea key="t" />],
  ])('binds its label to %s and describes it by hint and error', (_, control) => {
    render(
      <FormField id="title" label="Title" hint="At most 200 characters" error="Title is required">
        {control}
      </FormField>,
    );
    const field = screen.getByLabelText('Title');
    expect(field).toHaveAttribute('id', 'title');
    expect(field).toHaveAccessibleDescription('At most 200 characters Title is required');
    expect(field).toBeInvalid();
  });

  it('leaves a field without error valid and undescribed, and keeps what the control sets itself', () => {
    const typed = vi.fn();
    render(
      <FormField id="name" label="Name">
        <Input placeholder="Your name" onChange={(e) => typed(e.target.value)} />
      </FormField>,
    );
    const field = screen.getByLabelText('Name');
    expect(field).not.toHaveAttribute('aria-invalid');
    expect(field).not.toHaveAttribute('aria-describedby');
    expect(field).toHaveAttribute('placeholder', 'Your name');
    fireEvent.change(field, { target: { value: 'Ana' } });
    expect(typed).toHaveBeenCalledWith('Ana');
  });

  it('binds a chooser: the label names the button that opens it, which shows the chosen option', () => {
    render(
      <SelectField
        id="level"
        label="Level"
        value="hard"
        onChange={() => undefined}
        error="Pick a level you teach"
        options={[
          { value: 'easy', label: 'Easy' },
          { value: 'hard', label: 'Hard' },
        ]}
      />,
    );
    const chooser = screen.getByRole('combobox', { name: 'Level' });
    expect(chooser).toHaveTextContent('Hard');
    expect(chooser).toHaveAccessibleDescription('Pick a level you teach');
    expect(chooser).toHaveAttribute('aria-invalid', 'true');
  });
});

describe('FieldGroup', () => {
  it('names a set of controls by its label', () => {
    render(
      <FieldGroup id="mode" label="Upload mode">
        <button type="button">URL</button>
        <button type="button">File</button>
      </FieldGroup>,
    );
    const group = screen.getByRole('group', { name: 'Upload mode' });
    expect(group).toContainElement(screen.getByRole('button', { name: 'File' }));
  });
});

describe('SwitchField', () => {
  it('names the switch by its label, describes it, and reports each change', () => {
    const changed = vi.fn();
    render(
      <SwitchField
        id="self-registration"
        label="Self-registration"
        description="Anyone may register without an invitation"
        checked={false}
        onChange={changed}
      />,
    );
    const control = screen.getByRole('switch', { name: 'Self-registration' });
    expect(control).toHaveAccessibleDescription('Anyone may register without an invitation');
    expect(control).not.toBeChecked();
    fireEvent.click(screen.getByText('Self-registration'));
    expect(changed).toHaveBeenCalledWith(true);
  });
});
