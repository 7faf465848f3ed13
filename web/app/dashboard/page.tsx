import { useEffect } from 'react';
import { useNavigate } from 'react-router';
import { dashboardTarget } from '@/lib/role-home';
import { PageLoading } from '@/components/page-loading';
import { useSession } from '@/components/session-provider';

/** Sends the visitor to the dashboard of their role once the session is known. */
export default function DashboardPage() {
  const { data: session, status } = useSession();
  const navigate = useNavigate();

  useEffect(() => {
    if (status === 'loading') return;
    if (session) console.log('Session found:', session.user.email, session.user.role);
    const target = dashboardTarget(session);
    console.log(target.message);
    void navigate(target.path, { replace: true });
  }, [session, status, navigate]);

  return <PageLoading label="Redirecting to your dashboard..." />;
}
