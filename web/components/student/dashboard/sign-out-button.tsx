import { LogOut } from 'lucide-react';
import { useState } from 'react';
import { Button } from '@/components/ui/button';
import { Spinner } from '@/components/ui/spinner';
import { signOut } from '@/lib/auth-client';

/** "Odjava": ends the session and goes to the start page; `compact` shows only the icon. */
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
  );
}
