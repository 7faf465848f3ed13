/**
 * Text a user is typing, kept in the tab's session storage while they type, so it survives an
 * ended session: after signing in again the screen shows it again. Drafts are keyed by user and
 * screen (another user on the same tab never sees them) and go at sign-out or when another user
 * signs in. What is read back is checked against the screen's shape; anything else is dropped.
 */
import { z } from 'zod/mini';

export const DRAFT_PREFIX = 'draft:';

export const draftKey = (userId: string, screen: string) => `${DRAFT_PREFIX}${userId}:${screen}`;

function drafts(): Storage | null {
  try {
    return typeof window === 'undefined' ? null : window.sessionStorage;
  } catch {
    // Storage refused (a locked-down browser): drafts are simply not kept.
    return null;
  }
}

/** The draft kept under `key`, when it has the expected shape. */
export function readDraft<T>(key: string, shape: z.ZodMiniType<T>): T | undefined {
  const storage = drafts();
  const text = storage?.getItem(key);
  if (!storage || text == null) return undefined;
  try {
    const parsed = z.safeParse(shape, JSON.parse(text));
    if (parsed.success) return parsed.data;
  } catch {
    // Unreadable: dropped below.
  }
  storage.removeItem(key);
  return undefined;
}

/** Keeps `value` under `key`; `undefined` removes the draft. */
export function writeDraft(key: string, value: unknown): void {
  const storage = drafts();
  if (!storage) return;
  try {
    if (value === undefined) storage.removeItem(key);
    else storage.setItem(key, JSON.stringify(value));
  } catch (error) {
    // A full store costs only the draft; typing goes on.
    console.warn('Could not keep the draft:', error);
  }
}

/** Every user's drafts go (sign-out, another user). */
export function clearDrafts(): void {
  const storage = drafts();
  if (!storage) return;
  const doomed: string[] = [];
  for (let i = 0; i < storage.length; i++) {
    const key = storage.key(i);
    if (key?.startsWith(DRAFT_PREFIX)) doomed.push(key);
  }
  for (const key of doomed) storage.removeItem(key);
}
