/** The foot of a dialog that saves: the save error, Cancel, and a submit button that shows the save under way. */
import type { ReactNode } from 'react';
import { FormError } from '@/components/auth/form-error';
import { Button } from '@/components/ui/button';
import { DialogClose, DialogFooter } from '@/components/ui/dialog';
import { Spinner } from '@/components/ui/spinner';

interface DialogActionsProps {
  /** The submit button's text. */
  submitText: ReactNode;
  /** Whether the save is under way: the submit button is disabled and shows `pendingText`. */
  pending: boolean;
  /** Shown on the submit button while saving; without it a spinner stands before `submitText`. */
  pendingText?: ReactNode;
  /** Further reasons the submit button is off (a form not yet complete). */
  disabled?: boolean;
  /** Called by the submit button; without it the button submits the enclosing form. */
  onSubmit?: () => void;
  /** Why the last save failed, shown above the buttons. */
  error?: string | null;
  /** Cancel closes the dialog; null leaves it out. */
  cancelText?: string | null;
  /** Further buttons, between Cancel and the submit button. */
  children?: ReactNode;
}

export function DialogActions({
  submitText,
  pending,
  pendingText,
  disabled = false,
  onSubmit,
  error,
  cancelText = 'Cancel',
  children,
}: DialogActionsProps) {
  return (
    <>
      {error && <FormError message={error} />}
      <DialogFooter>
        {cancelText !== null && (
          <DialogClose asChild>
            <Button type="button" variant="outline">
              {cancelText}
            </Button>
          </DialogClose>
        )}
        {children}
        <Button
          type={onSubmit ? 'button' : 'submit'}
          onClick={onSubmit}
          disabled={pending || disabled}
        >
          {pending && pendingText === undefined && <Spinner />}
          {pending && pendingText !== undefined ? pendingText : submitText}
        </Button>
      </DialogFooter>
    </>
  );
}
