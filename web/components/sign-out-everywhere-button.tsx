import { MonitorSmartphone } from 'lucide-react';
import { useState } from 'react';
import { Button } from '@/components/ui/button';
import {
  Dialog,
  DialogContent,
  DialogDescription,
  DialogHeader,
  DialogTitle,
  DialogTrigger,
} from '@/components/ui/dialog';
import { DialogActions } from '@/components/ui/dialog-actions';
import { signOutEverywhere } from '@/lib/auth-client';

const LABEL = 'Odjava z vseh naprav';

/**
 * "Odjava z vseh naprav", next to "Odjava": after a confirmation, ends every session of the account (other
 * browsers and phones included) and goes to the start page. `wide` shows the label beside the icon.
 */
export function SignOutEverywhereButton({ wide = false }: { wide?: boolean }) {
  const [open, setOpen] = useState(false);
  const [pending, setPending] = useState(false);
  const [error, setError] = useState<string | null>(null);

  const confirm = async () => {
    setPending(true);
    setError(null);
    try {
      await signOutEverywhere({ callbackUrl: '/' });
    } catch (caught) {
      console.error('Sign-out everywhere failed:', caught);
      setError('Odjava ni uspela. Poskusite znova.');
      setPending(false);
    }
  };

  return (
    <Dialog
      open={open}
      onOpenChange={(next) => {
        if (pending) return;
        setOpen(next);
        setError(null);
      }}
    >
      <DialogTrigger asChild>
        <Button
          variant="ghost"
          size={wide ? 'default' : 'icon'}
          className={wide ? 'w-full' : undefined}
          aria-label={wide ? undefined : LABEL}
          title={LABEL}
        >
          <MonitorSmartphone aria-hidden="true" />
          {wide && LABEL}
        </Button>
      </DialogTrigger>
      <DialogContent>
        <DialogHeader>
          <DialogTitle>Odjava z vseh naprav?</DialogTitle>
          <DialogDescription>
            Končale se bodo vse vaše prijave: na tej napravi in na vseh drugih brskalnikih in
            telefonih. Povsod se boste morali znova prijaviti.
          </DialogDescription>
        </DialogHeader>
        <DialogActions
          submitText="Odjavi me povsod"
          pending={pending}
          onSubmit={() => void confirm()}
          error={error}
          cancelText="Prekliči"
        />
      </DialogContent>
    </Dialog>
  );
}
