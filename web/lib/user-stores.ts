import { clearDrafts } from '@/lib/drafts';
import { PERSISTED_QUERIES_PREFIX } from '@/lib/persisted-queries';

/**
 * Browser stores that belong to the signed-in user. When another user signs in on the same browser
 * (or the session ends) they are cleared, so nobody sees the previous user's data.
 */

/** Keys of localStorage entries kept for one user. */
export const USER_STORE_KEYS = ['notifications-storage', 'study-sessions', 'ai-new-conversation'];
/**
 * Prefixes of localStorage entries kept for one user (one entry per item). The answers kept for
 * offline use carry their user's id as well, and go with the rest.
 */
export const USER_STORE_PREFIXES = ['video-notes-', PERSISTED_QUERIES_PREFIX];

/** Which user the stores above belong to. */
export const STORE_OWNER_KEY = 'user-stores-owner';

type Listener = () => void;
const listeners = new Set<Listener>();

/** Lets in-memory copies of the stores (such as the notification store) reset when they are cleared. */
export function onUserStoresCleared(listener: Listener): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

export function clearUserStores(storage: Storage = window.localStorage): void {
  for (const key of USER_STORE_KEYS) storage.removeItem(key);
  const doomed: string[] = [];
  for (let i = 0; i < storage.length; i++) {
    const key = storage.key(i);
    if (key && USER_STORE_PREFIXES.some((prefix) => key.startsWith(prefix))) doomed.push(key);
  }
  for (const key of doomed) storage.removeItem(key);
  // What the previous user was typing (kept in the tab's session storage) goes with the rest.
  clearDrafts();
  for (const listener of listeners) listener();
}

/**
 * Records `userId` as the owner of the stores; when another user owned them, they are cleared first.
 * Returns whether they were cleared. (A session that merely expired keeps its owner, so the same
 * user signing in again finds their data.)
 */
export function claimUserStores(userId: string, storage: Storage = window.localStorage): boolean {
  const owner = storage.getItem(STORE_OWNER_KEY);
  if (owner === userId) return false;
  const cleared = owner !== null;
  if (cleared) clearUserStores(storage);
  storage.setItem(STORE_OWNER_KEY, userId);
  return cleared;
}

/** At sign-out: the stores go, and nobody owns them. */
export function releaseUserStores(storage: Storage = window.localStorage): void {
  clearUserStores(storage);
  storage.removeItem(STORE_OWNER_KEY);
}
