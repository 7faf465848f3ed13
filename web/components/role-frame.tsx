import { GraduationCap, LogOut, type LucideIcon } from 'lucide-react';
import { type ReactNode, useState } from 'react';
import { Navigate } from 'react-router';
import { AdminEntryLink } from '@/components/admin-entry-link';
import { PageLoading } from '@/components/page-loading';
import { useSession } from '@/components/session-provider';
import { SignOutEverywhereButton } from '@/components/sign-out-everywhere-button';
import { ThemeToggle } from '@/components/theme-toggle';
import { Avatar, AvatarFallback } from '@/components/ui/avatar';
import { Badge } from '@/components/ui/badge';
import { Button } from '@/components/ui/button';
import { Spinner } from '@/components/ui/spinner';
import { signOut } from '@/lib/auth-client';

interface RoleFrameProps {
  /** Title in the header bar. */
  title: string;
  /** Badge naming the role, such as "Učitelj". */
  roleLabel: string;
  /** Shown instead of the name when the account has none. */
  fallbackName: string;
  icon?: LucideIcon;
  children: (user: { name: string; email: string }) => ReactNode;
}

/** The signed-in frame of a role's pages: header with the user and "Odjava", then the page. */
export function RoleFrame({
  title,
  roleLabel,
  fallbackName,
  icon: Icon = GraduationCap,
  children,
}: RoleFrameProps) {
  const { data: session, status } = useSession();
  const [signingOut, setSigningOut] = useState(false);

  if (status === 'loading') return <PageLoading />;
  if (!session) return <Navigate to="/login" replace />;

  const name = session.user.name?.trim() || fallbackName;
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
    <div className="min-h-screen bg-muted/40">
      <header className="sticky top-0 z-40 border-b bg-background/90 backdrop-blur">
        <div className="mx-auto flex h-16 max-w-6xl items-center justify-between gap-3 px-4">
          <div className="flex min-w-0 items-center gap-2">
            <span className="flex size-9 shrink-0 items-center justify-center rounded-lg bg-gradient-to-br from-indigo-500 to-purple-600 text-white">
              <Icon aria-hidden="true" className="size-5" />
            </span>
            <span className="truncate text-lg font-semibold">{title}</span>
          </div>
          <div className="flex items-center gap-2 sm:gap-3">
            <AdminEntryLink />
            <ThemeToggle />
            <Avatar className="size-9">
              <AvatarFallback className="bg-primary/10 text-primary">
                {name.charAt(0).toUpperCase()}
              </AvatarFallback>
            </Avatar>
            <div className="hidden min-w-0 flex-col leading-tight md:flex">
              <span className="truncate text-sm font-medium" data-testid="user-name">
                {name}
              </span>
              <span className="truncate text-xs text-muted-foreground">{session.user.email}</span>
            </div>
            <Badge variant="secondary" className="hidden sm:inline-flex">
              {roleLabel}
            </Badge>
            <SignOutEverywhereButton />
            <Button variant="outline" onClick={handleSignOut} disabled={signingOut}>
              {signingOut ? <Spinner /> : <LogOut aria-hidden="true" />}
              <span className="hidden sm:inline">Odjava</span>
              <span className="sr-only sm:hidden">Odjava</span>
            </Button>
          </div>
        </div>
      </header>
      <main className="mx-auto max-w-6xl px-4 py-8">
        {children({ name, email: session.user.email })}
      </main>
    </div>
  );
}
