/**
 * The answers a user last saw, kept in the browser per user so a dashboard opened without a
 * network shows them (marked offline) instead of empty lists. Each user has an entry of their own
 * and only that user's entry is ever read back, so nobody sees another user's data. An entry belongs
 * to the build that wrote it (another build's answers may have another shape) and everything read
 * back is checked: what fails is dropped, so a bad answer can never break a screen on every load.
 */
import { dehydrate, type DehydratedState, hydrate, type QueryClient } from '@tanstack/react-query';
import { z } from 'zod/mini';
import { PERSISTED_SHAPES } from '@/lib/persisted-shapes';

export const PERSISTED_QUERIES_PREFIX = 'query-cache:';
/** Entries older than this are not shown as "last seen": they would mislead more than help. */
const MAX_AGE_MS = 14 * 24 * 60 * 60 * 1000;

export const persistedQueriesKey = (userId: string) => `${PERSISTED_QUERIES_PREFIX}${userId}`;

/** The build whose answers this page reads and writes. */
export const BUILD_ID: string = typeof __BUILD_ID__ === 'string' ? __BUILD_ID__ : 'dev';

const entrySchema = z.object({
  build: z.string(),
  savedAt: z.number(),
  state: z.looseObject({ queries: z.array(z.unknown()) }),
});

const querySchema = z.looseObject({
  queryKey: z.array(z.unknown()).check(z.minLength(1)),
  queryHash: z.string(),
  state: z.looseObject({ status: z.literal('success'), dataUpdatedAt: z.number() }),
});

interface Persisted {
  build: string;
  savedAt: number;
  state: DehydratedState;
}

/** A kept query that still has the form of one and, where its key has a known shape, that shape. */
function readableQuery(value: unknown): value is DehydratedState['queries'][number] {
  const query = z.safeParse(querySchema, value);
  if (!query.success) return false;
  const { data } = query.data.state as { data?: unknown };
  if (data === undefined) return false;
  const root = query.data.queryKey[0];
  const shape = typeof root === 'string' ? PERSISTED_SHAPES[root] : undefined;
  return !shape || z.safeParse(shape, data).success;
}

/** Writes the user's successful answers (only those: a failure or a load in flight is not data). */
export function saveQueries(client: QueryClient, userId: string, storage: Storage): void {
  const state = dehydrate(client, {
    shouldDehydrateQuery: (query) => query.state.status === 'success',
  });
  const entry: Persisted = { build: BUILD_ID, savedAt: Date.now(), state };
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
  const key = persistedQueriesKey(userId);
  const text = storage.getItem(key);
  if (!text) return false;
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    parsed = undefined;
  }
  const entry = z.safeParse(entrySchema, parsed);
  if (!entry.success || entry.data.build !== BUILD_ID) {
    storage.removeItem(key);
    return false;
  }
  if (!(now - entry.data.savedAt < MAX_AGE_MS)) return false;
  const queries = entry.data.state.queries.filter(readableQuery);
  if (queries.length < entry.data.state.queries.length) {
    // What failed is gone from the store too, not only from this page.
    const kept: Persisted = { ...entry.data, state: { mutations: [], queries } };
    storage.setItem(key, JSON.stringify(kept));
  }
  if (queries.length === 0) return false;
  hydrate(client, { mutations: [], queries });
  return true;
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
