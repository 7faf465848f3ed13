import { useQueryClient } from '@tanstack/react-query';
import { useEffect, useRef } from 'react';
import { useLocation, useNavigate } from 'react-router';
import { useSession } from '@/components/session-provider';
import { claimUserStores } from '@/lib/user-stores';

/** Pages anyone may open: a 401 there needs no trip to sign-in. */
const PUBLIC_PATHS = ['/', '/landing', '/login', '/register'];

type UnauthorizedHandler = { current: (() => void) | null };

/**
 * Keeps cached answers and the browser stores to the signed-in user: when the user changes (a
 * sign-out, an expired session, another account) the query cache is emptied, and another user's
 * stores are cleared. A 401 from any call re-reads the session and sends the user to sign-in.
 */
export function SessionBoundCache({ onUnauthorized }: { onUnauthorized: UnauthorizedHandler }) {
  const queryClient = useQueryClient();
  const { data: session, status, update } = useSession();
  const navigate = useNavigate();
  const { pathname } = useLocation();
  const shownUser = useRef<string | null | undefined>(undefined);

  useEffect(() => {
    if (status === 'loading') return;
    const userId = session?.user.id ?? null;
    if (shownUser.current !== undefined && shownUser.current !== userId) queryClient.clear();
    shownUser.current = userId;
    if (userId) claimUserStores(userId);
  }, [session, status, queryClient]);

  useEffect(() => {
    onUnauthorized.current = () => {
      void update();
      if (!PUBLIC_PATHS.includes(pathname)) void navigate('/login', { replace: true });
    };
    return () => {
      onUnauthorized.current = null;
    };
  }, [onUnauthorized, update, navigate, pathname]);

  return null;
}
