import { LogOut } from 'lucide-react';
import { useState } from 'react';
import { SignOutEverywhereButton } from '@/components/sign-out-everywhere-button';
import { Button } from '@/components/ui/button';
import { Spinner } from '@/components/ui/spinner';
import { signOut } from '@/lib/auth-client';

/**
 * "Odjava": ends this session and goes to the start page; beside it "Odjava z vseh naprav" ends every
 * session of the account. `compact` shows only the icons.
 */
export function SignOutButton({ compact = false }: { compact?: boolean }) {
  const [signingOut, setSigningOut] = useState(false);
  const handleSignOut = async () => {
    setSigningOut(true);
    try {
      await signOut({ callbackUrl: '/' });
    } catch (error) {
      console.error('Sign-out failed:', error);
      setSigningOut(false);
    }
  };
  return (
    <span className="inline-flex items-center gap-1">
      <SignOutEverywhereButton />
      <Button
        variant={compact ? 'ghost' : 'outline'}
        size={compact ? 'icon' : 'default'}
        aria-label={compact ? 'Odjava' : undefined}
        onClick={() => void handleSignOut()}
        disabled={signingOut}
      >
        {signingOut ? <Spinner /> : <LogOut aria-hidden="true" />}
        {!compact && 'Odjava'}
      </Button>
    </span>
  );
}
