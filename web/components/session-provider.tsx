import {
  createContext,
  type ReactNode,
  useCallback,
  useContext,
  useEffect,
  useMemo,
  useRef,
  useState,
} from 'react';
import { getSession, onAuthChange, type Session } from '@/lib/auth-client';
import { recallSession, rememberSession } from '@/lib/offline-session';

export type SessionStatus = 'loading' | 'authenticated' | 'unauthenticated';

export interface SessionContextValue {
  data: Session | null;
  status: SessionStatus;
  update: () => Promise<Session | null>;
  /**
   * True while the server could not be reached: the session shown is the last one it confirmed
   * (kept in the browser), and the page shows the data it last saw.
   */
  offline: boolean;
}

const SessionContext = createContext<SessionContextValue | null>(null);

interface SessionProviderProps {
  children: ReactNode;
  /** Seconds between background re-reads; 0 turns them off. */
  refetchInterval?: number;
  refetchOnWindowFocus?: boolean;
}

export function SessionProvider({
  children,
  refetchInterval = 0,
  refetchOnWindowFocus = true,
}: SessionProviderProps) {
  const [session, setSession] = useState<Session | null | undefined>(undefined);
  const [offline, setOffline] = useState(false);
  const inFlight = useRef<Promise<Session | null> | null>(null);
  const latestRequest = useRef(0);

  const read = useCallback(() => {
    const requestId = ++latestRequest.current;
    const request = getSession()
      .then((next) => {
        // The server's answer is the truth: it keeps a valid session and forgets an invalid one.
        rememberSession(next);
        if (requestId === latestRequest.current) {
          setSession(next);
          setOffline(false);
        }
        return next;
      })
      .catch((error: unknown) => {
        console.error('Session read failed:', error);
        // No answer says nothing about the session: a re-read keeps what we had, a first read
        // takes the last session the server confirmed (none: signed out).
        if (requestId === latestRequest.current) {
          setSession((previous) => previous ?? recallSession());
          setOffline(true);
        }
        return null;
      })
      .finally(() => {
        if (inFlight.current === request) inFlight.current = null;
      });
    inFlight.current = request;
    return request;
  }, []);

  // Background triggers (interval, focus and visibility together) share one request.
  const update = useCallback(() => inFlight.current ?? read(), [read]);

  useEffect(() => {
    void read();
    // After a sign-in or sign-out the old answer is void: show "loading" until the new one arrives.
    return onAuthChange(() => {
      setSession(undefined);
      void read();
    });
  }, [read]);

  useEffect(() => {
    if (!refetchInterval) return;
    const timer = window.setInterval(() => void update(), refetchInterval * 1000);
    return () => window.clearInterval(timer);
  }, [refetchInterval, update]);

  // Back on the network: confirm (or end) a session that was taken from the browser's store.
  useEffect(() => {
    const onOnline = () => void update();
    window.addEventListener('online', onOnline);
    return () => window.removeEventListener('online', onOnline);
  }, [update]);

  useEffect(() => {
    if (!refetchOnWindowFocus) return;
    const onFocus = () => void update();
    const onVisibility = () => {
      if (document.visibilityState === 'visible') void update();
    };
    window.addEventListener('focus', onFocus);
    document.addEventListener('visibilitychange', onVisibility);
    return () => {
      window.removeEventListener('focus', onFocus);
      document.removeEventListener('visibilitychange', onVisibility);
    };
  }, [refetchOnWindowFocus, update]);

  const value = useMemo<SessionContextValue>(
    () => ({
      data: session ?? null,
      status: session === undefined ? 'loading' : session ? 'authenticated' : 'unauthenticated',
      update,
      offline,
    }),
    [session, update, offline],
  );

  return <SessionContext.Provider value={value}>{children}</SessionContext.Provider>;
}

export function useSession(): SessionContextValue {
  const value = useContext(SessionContext);
  if (!value) throw new Error('useSession must be used inside SessionProvider');
  return value;
}
