/**
 * The last session the server confirmed, kept in the browser so a page opened without a network
 * can still show who is signed in. Only the server's answer "no session" forgets it (and sign-out);
 * a read that fails for want of a network keeps it.
 */
import type { Session } from '@/lib/auth-client';

export const LAST_SESSION_KEY = 'last-session';

function storage(): Storage | null {
  try {
    return window.localStorage;
  } catch {
    return null; // storage switched off: nothing is kept
  }
}

/** Keeps the confirmed session, or forgets it when the server says there is none. */
export function rememberSession(session: Session | null, store = storage()): void {
  if (!store) return;
  try {
    if (session) store.setItem(LAST_SESSION_KEY, JSON.stringify(session));
    else store.removeItem(LAST_SESSION_KEY);
  } catch {
    // A full store only costs the offline start.
  }
}

/** The kept session while it has not expired; none when absent, unreadable or past `expires`. */
export function recallSession(now = Date.now(), store = storage()): Session | null {
  const text = store?.getItem(LAST_SESSION_KEY);
  if (!text) return null;
  try {
    const session = JSON.parse(text) as Partial<Session>;
    const user = session.user;
    if (!user || typeof user.id !== 'string' || typeof session.expires !== 'string') return null;
    const expires = Date.parse(session.expires);
    return Number.isFinite(expires) && expires > now ? (session as Session) : null;
  } catch {
    return null;
  }
}

export function forgetSession(store = storage()): void {
  store?.removeItem(LAST_SESSION_KEY);
}
