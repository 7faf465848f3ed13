import { useQueryClient } from '@tanstack/react-query';
import { useEffect, useLayoutEffect, useRef } from 'react';
import { useLocation, useNavigate } from 'react-router';
import { useSession } from '@/components/session-provider';
import { useFlushOnReconnect } from '@/hooks/useOfflineQueue';
import { keepQueries, restoreQueries } from '@/lib/persisted-queries';
import { signInPath } from '@/lib/return-path';
import { claimUserStores } from '@/lib/user-stores';

/** Pages anyone may open: a 401 there needs no trip to sign-in. */
const PUBLIC_PATHS = ['/', '/landing', '/login', '/register'];

type UnauthorizedHandler = { current: (() => void) | null };

/**
 * Keeps cached answers and the browser stores to the signed-in user: when the user changes (a
 * sign-out, an expired session, another account) the query cache is emptied, and another user's
 * stores are cleared; each user's last seen answers are kept and restored for that user only. A
 * 401 from any call re-reads the session and sends the user to sign-in.
 */
export function SessionBoundCache({ onUnauthorized }: { onUnauthorized: UnauthorizedHandler }) {
  const queryClient = useQueryClient();
  const { data: session, status, update } = useSession();
  const navigate = useNavigate();
  const { pathname, search } = useLocation();
  const shownUser = useRef<string | null | undefined>(undefined);

  const userId = status === 'loading' ? undefined : (session?.user.id ?? null);
  // Only a student's own study data is kept for offline use: other roles' answers hold other
  // people's records (class lists, accounts), which stay off the disk.
  const keepsAnswers = session?.user.role === 'STUDENT';
  // Before the page's reads start: the user's last seen answers fill the cache (shown at once,
  // refreshed when the network allows) and every new answer is kept for the next offline start.
  useLayoutEffect(() => {
    if (userId === undefined) return;
    const changed = shownUser.current !== userId;
    if (shownUser.current !== undefined && changed) queryClient.clear();
    shownUser.current = userId;
    if (!userId) return;
    claimUserStores(userId);
    if (!keepsAnswers) return;
    if (changed) restoreQueries(queryClient, userId, window.localStorage);
    return keepQueries(queryClient, userId, window.localStorage);
  }, [userId, keepsAnswers, queryClient]);

  useFlushOnReconnect(userId);

  useEffect(() => {
    onUnauthorized.current = () => {
      void update();
      // Sign-in brings the user back here, where what they typed is kept as a draft.
      if (!PUBLIC_PATHS.includes(pathname)) {
        void navigate(signInPath(`${pathname}${search}`), { replace: true });
      }
    };
    return () => {
      onUnauthorized.current = null;
    };
  }, [onUnauthorized, update, navigate, pathname, search]);

  return null;
}
