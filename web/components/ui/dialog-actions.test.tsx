import { fireEvent, render, screen } from '@testing-library/react';
import { type FormEvent, useState } from 'react';
import { describe, expect, it, vi } from 'vitest';
import { Dialog, DialogContent, DialogTitle } from '@/components/ui/dialog';
import { DialogActions } from '@/components/ui/dialog-actions';

function SavingDialog(props: {
  pending: boolean;
  pendingText?: string;
  error?: string;
  onSave: () => void;
}) {
  const [open, setOpen] = useState(true);
  const submit = (event: FormEvent) => {
    event.preventDefault();
    props.onSave();
  };
  return (
    <>
      <p>{open ? 'open' : 'closed'}</p>
      <Dialog open={open} onOpenChange={setOpen}>
        <DialogContent aria-describedby={undefined}>
          <DialogTitle>Rename</DialogTitle>
          <form onSubmit={submit}>
            <DialogActions
              submitText="Save"
              pendingText={props.pendingText}
              pending={props.pending}
              error={props.error}
            />
          </form>
        </DialogContent>
      </Dialog>
    </>
  );
}

describe('DialogActions', () => {
  it('submits the form, and Cancel closes the dialog without saving', () => {
    const onSave = vi.fn();
    render(<SavingDialog pending={false} onSave={onSave} />);
    fireEvent.click(screen.getByRole('button', { name: 'Save' }));
    expect(onSave).toHaveBeenCalledTimes(1);
    fireEvent.click(screen.getByRole('button', { name: 'Cancel' }));
    expect(screen.getByText('closed')).toBeInTheDocument();
    expect(onSave).toHaveBeenCalledTimes(1);
  });

  it.each([
    ['its pending text', 'Saving...', 'Saving...'],
    ['a spinner before its text', undefined, 'Save'],
  ])('while saving, the submit button is disabled and shows %s', (_, pendingText, shown) => {
    const onSave = vi.fn();
    render(<SavingDialog pending pendingText={pendingText} onSave={onSave} />);
    const submit = screen.getByRole('button', { name: shown });
    expect(submit).toBeDisabled();
    fireEvent.click(submit);
    expect(onSave).not.toHaveBeenCalled();
  });

  it('announces why the save failed', () => {
    render(<SavingDialog pending={false} error="Name already taken" onSave={vi.fn()} />);
    expect(screen.getByRole('alert')).toHaveTextContent('Name already taken');
  });

  it('calls its own handler when it is not in a form, and leaves Cancel out on request', () => {
    const onSubmit = vi.fn();
    render(
      <DialogActions
        submitText="Save Settings"
        pending={false}
        onSubmit={onSubmit}
        cancelText={null}
      />,
    );
    fireEvent.click(screen.getByRole('button', { name: 'Save Settings' }));
    expect(onSubmit).toHaveBeenCalledTimes(1);
    expect(screen.queryByRole('button', { name: 'Cancel' })).toBeNull();
  });
});
