import type { ReactNode } from 'react';
import { Navigate } from 'react-router';
import { dashboardTarget } from '@/lib/role-home';
import { PageLoading } from '@/components/page-loading';
import { useSession } from '@/components/session-provider';
import type { Role } from '@/lib/auth-client';
import { ToSignIn } from '@/components/to-sign-in';

/**
 * A role's pages are for that role (administrators may open all): without a session the visitor
 * goes to sign-in, anyone else to their own dashboard, and never sees another role's frame.
 */
export function RoleGate({ role, children }: { role: Role; children: ReactNode }) {
  const { data: session, status } = useSession();
  if (status === 'loading') return <PageLoading />;
  if (!session) return <ToSignIn />;
  const own = session.user.role;
  if (own !== role && own !== 'ADMIN') {
    return <Navigate to={dashboardTarget(session).path} replace />;
  }
  return children;
}

/** "/": a signed-in visitor goes to their role's home, anyone else to the landing page. */
export function RootRedirect() {
  const { data: session, status } = useSession();
  if (status === 'loading') return <PageLoading />;
  return <Navigate to={session ? dashboardTarget(session).path : '/landing'} replace />;
}
