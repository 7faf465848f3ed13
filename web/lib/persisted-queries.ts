/**
 * The answers a user last saw, kept in the browser per user so a dashboard opened without a
 * network shows them (marked offline) instead of empty lists. Each user has an entry of their own
 * and only that user's entry is ever read back, so nobody sees another user's data.
 */
import { dehydrate, hydrate, type QueryClient } from '@tanstack/react-query';

export const PERSISTED_QUERIES_PREFIX = 'query-cache:';
/** Entries older than this are not shown as "last seen": they would mislead more than help. */
const MAX_AGE_MS = 14 * 24 * 60 * 60 * 1000;

export const persistedQueriesKey = (userId: string) => `${PERSISTED_QUERIES_PREFIX}${userId}`;

interface Persisted {
  savedAt: number;
  state: ReturnType<typeof dehydrate>;
}

/** Writes the user's successful answers (only those: a failure or a load in flight is not data). */
export function saveQueries(client: QueryClient, userId: string, storage: Storage): void {
  const state = dehydrate(client, {
    shouldDehydrateQuery: (query) => query.state.status === 'success',
  });
  const entry: Persisted = { savedAt: Date.now(), state };
  try {
    storage.setItem(persistedQueriesKey(userId), JSON.stringify(entry));
  } catch (error) {
    // A full store costs only the offline view; the page goes on.
    console.warn('Could not keep the answers for offline use:', error);
  }
}

/** Puts the user's kept answers into the cache (fresher ones already there win); returns whether any were found. */
export function restoreQueries(
  client: QueryClient,
  userId: string,
  storage: Storage,
  now = Date.now(),
): boolean {
  const text = storage.getItem(persistedQueriesKey(userId));
  if (!text) return false;
  try {
    const entry = JSON.parse(text) as Persisted;
    if (!entry?.state || !(now - entry.savedAt < MAX_AGE_MS)) return false;
    hydrate(client, entry.state);
    return true;
  } catch {
    storage.removeItem(persistedQueriesKey(userId));
    return false;
  }
}

/**
 * Keeps the user's entry up to date: after answers arrive, one write for all that arrived in the
 * same turn of the event loop. Returns the function that stops it.
 */
export function keepQueries(client: QueryClient, userId: string, storage: Storage): () => void {
  let pending = false;
  let stopped = false;
  const unsubscribe = client.getQueryCache().subscribe((event) => {
    if (event.type !== 'updated' || event.action.type !== 'success' || pending) return;
    pending = true;
    queueMicrotask(() => {
      pending = false;
      if (!stopped) saveQueries(client, userId, storage);
    });
  });
  return () => {
    stopped = true;
    unsubscribe();
  };
}
