/** How a dialog saves: one place decides what the user sees when a save fails or succeeds. */
import type { ToastType } from '@/components/animated-toast';

export type Notify = (message: string, type?: ToastType) => void;

/** A dialog that can show a message and close itself. */
export interface SavingDialog {
  onOpenChange: (open: boolean) => void;
  notify: Notify;
}

export const errorText = (error: unknown, fallback: string) =>
  error instanceof Error && error.message ? error.message : fallback;

/**
 * Runs a dialog's save: a failure is shown and keeps the dialog open with what was typed; success is
 * shown and closes it. Answers whether it saved.
 */
export async function saveAndClose(
  dialog: SavingDialog,
  save: () => Promise<unknown>,
  failure: string,
  success: string,
): Promise<boolean> {
  try {
    await save();
  } catch (error) {
    dialog.notify(errorText(error, failure), 'error');
    return false;
  }
  dialog.notify(success, 'success');
  dialog.onOpenChange(false);
  return true;
}
