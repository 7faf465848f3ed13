import { GraduationCap, LogIn } from 'lucide-react';
import { lazy, Suspense, type ReactNode } from 'react';
import { Link, useLocation } from 'react-router';
import { ErrorBoundary, ErrorCard, type ErrorFallbackProps } from '@/components/error-boundary';
import { useSession } from '@/components/session-provider';
import { Button } from '@/components/ui/button';

// Loaded only when a page fails while signed in: its confirmation dialog stays out of the entry
// script every page (the sign-in and registration pages too) loads first.
const SignOutButton = lazy(() =>
  import('@/components/student/dashboard/sign-out-button').then((module) => ({
    default: module.SignOutButton,
  })),
);

/**
 * One page's failure stays on that page: the fallback keeps a header with the way home and
 * "Odjava", and going to another path (a link, Back) renders the pages again.
 */
export function RouteBoundary({ children }: { children: ReactNode }) {
  const { pathname } = useLocation();
  return (
    <ErrorBoundary resetKey={pathname} fallback={RouteErrorFallback}>
      {children}
    </ErrorBoundary>
  );
}

function RouteErrorFallback(props: ErrorFallbackProps) {
  const { data: session } = useSession();
  return (
    <div className="flex min-h-screen flex-col bg-muted/40">
      <header className="sticky top-0 z-40 border-b bg-background/90 backdrop-blur">
        <div className="mx-auto flex h-16 max-w-6xl items-center justify-between gap-3 px-4">
          <Link to="/" className="flex items-center gap-2 rounded-md text-lg font-semibold">
            <span className="flex size-8 items-center justify-center rounded-lg bg-gradient-to-br from-indigo-500 to-purple-600 text-white">
              <GraduationCap aria-hidden="true" className="size-5" />
            </span>
            Tavrel
          </Link>
          <div className="flex items-center gap-2">
            {session ? (
              <Suspense fallback={null}>
                <SignOutButton />
              </Suspense>
            ) : (
              <Button asChild variant="outline">
                <Link to="/login">
                  <LogIn aria-hidden="true" />
                  Sign In
                </Link>
              </Button>
            )}
          </div>
        </div>
      </header>
      <main className="flex flex-1 flex-col items-center justify-center gap-4 p-4">
        <h1 className="sr-only">Napaka na strani</h1>
        <ErrorCard {...props} />
        <Button asChild variant="link">
          <Link to="/">Na začetno stran</Link>
        </Button>
      </main>
    </div>
  );
}
