import { PowerOff } from 'lucide-react';
import type { ReactNode } from 'react';
import { Navigate } from 'react-router';
import { dashboardTarget } from '@/lib/role-home';
import { useSession } from '@/components/session-provider';
import { Button } from '@/components/ui/button';
import { Card, CardContent, CardDescription, CardHeader, CardTitle } from '@/components/ui/card';
import { Spinner } from '@/components/ui/spinner';
import { useAdminStatus } from '@/hooks/useAdmin';
import { ToSignIn } from '@/components/to-sign-in';

function Centered({ children }: { children: ReactNode }) {
  return (
    <main className="flex min-h-screen items-center justify-center bg-muted/40 p-4">
      {children}
    </main>
  );
}

/**
 * The administration pages are for administrators while the administration switch is on: without a
 * session the visitor goes to sign-in, other roles to their own dashboard, and with the switch off
 * the page says so.
 */
export function AdminGate({ children }: { children: ReactNode }) {
  const { data: session, status } = useSession();
  const isAdmin = session?.user.role === 'ADMIN';
  const adminStatus = useAdminStatus();

  if (status === 'loading') {
    return (
      <Centered>
        <p role="status">Loading...</p>
      </Centered>
    );
  }
  if (!session) return <ToSignIn />;
  if (!isAdmin) return <Navigate to={dashboardTarget(session).path} replace />;
  if (adminStatus.isPending) {
    return (
      <Centered>
        <Spinner className="size-8 text-primary" />
        <span className="sr-only">Loading...</span>
      </Centered>
    );
  }
  if (adminStatus.isError) {
    return (
      <Centered>
        <Card className="max-w-md">
          <CardHeader>
            <CardTitle>Stanja administracije ni bilo mogoče prebrati</CardTitle>
            <CardDescription>{adminStatus.error.message}</CardDescription>
          </CardHeader>
          <CardContent>
            <Button onClick={() => void adminStatus.refetch()}>Poskusi znova</Button>
          </CardContent>
        </Card>
      </Centered>
    );
  }
  if (!adminStatus.data.enabled) return <AdministrationOff />;
  return children;
}

function AdministrationOff() {
  return (
    <Centered>
      <Card className="max-w-lg" data-testid="administration-off">
        <CardHeader>
          <span className="mb-2 flex size-12 items-center justify-center rounded-full bg-muted">
            <PowerOff aria-hidden="true" className="size-6" />
          </span>
          <h1 className="text-lg leading-none font-semibold">Administracija je izklopljena</h1>
          <CardDescription>
            Skrbniški del je na tem strežniku izklopljen. Vklopi ga upravitelj strežnika tako, da v
            delovni mapi strežnika ustvari datoteko <code>.admin/.enabled</code>; ko delo konča, jo
            spet izbriše.
          </CardDescription>
        </CardHeader>
        <CardContent>
          <pre className="overflow-x-auto rounded-md bg-muted p-3 text-sm">
            mkdir -p .admin && touch .admin/.enabled
          </pre>
          {/* This is the administrators' home, so "/dashboard" would lead back here. */}
          <Button asChild variant="outline" className="mt-4">
            <a href="/dashboard/teacher">Na učiteljski panel</a>
          </Button>
        </CardContent>
      </Card>
    </Centered>
  );
}
