/**
 * A field's (or a form's) value that survives an ended session: every change is kept as the signed-in
 * user's draft for `screen` (lib/drafts), and a screen opened again by the same user starts from it.
 * `discard` forgets it once the text has done its work (sent, saved). An empty value keeps no draft.
 */
import { useCallback, useEffect, useRef, useState } from 'react';
import type { z } from 'zod/mini';
import { useSession } from '@/components/session-provider';
import { draftKey, readDraft, writeDraft } from '@/lib/drafts';

export interface Draft<T> {
  value: T;
  set: (next: T | ((current: T) => T)) => void;
  /** For a form: changes some of its fields. */
  patch: (changes: Partial<T>) => void;
  /** Back to `empty`, and the kept draft goes. */
  discard: () => void;
}

export function useDraft<T>(
  screen: string,
  shape: z.ZodMiniType<T>,
  empty: T,
  /** Whether `value` is as good as nothing typed: by default, when it equals `empty`. */
  isEmpty: (value: T) => boolean = (value) => JSON.stringify(value) === JSON.stringify(empty),
): Draft<T> {
  const userId = useSession().data?.user.id;
  const key = userId ? draftKey(userId, screen) : null;
  const [value, setValue] = useState<T>(() => (key ? readDraft(key, shape) : undefined) ?? empty);
  const current = useRef(value);
  const emptyRef = useRef({ empty, isEmpty });
  emptyRef.current = { empty, isEmpty };
  // The user may become known after the screen opened (the session is still loading then).
  const restoredFor = useRef(key);
  useEffect(() => {
    if (!key || restoredFor.current === key) return;
    restoredFor.current = key;
    const kept = readDraft(key, shape);
    if (kept === undefined) {
      // Typed before the user was known: kept from now on.
      const { isEmpty } = emptyRef.current;
      if (!isEmpty(current.current)) writeDraft(key, current.current);
      return;
    }
    current.current = kept;
    setValue(kept);
  }, [key, shape]);

  const set = useCallback(
    (next: T | ((value: T) => T)) => {
      const value = typeof next === 'function' ? (next as (value: T) => T)(current.current) : next;
      current.current = value;
      setValue(value);
      if (key) writeDraft(key, emptyRef.current.isEmpty(value) ? undefined : value);
    },
    [key],
  );

  const patch = useCallback(
    (changes: Partial<T>) => set((form) => ({ ...form, ...changes })),
    [set],
  );

  const discard = useCallback(() => {
    const { empty } = emptyRef.current;
    current.current = empty;
    setValue(empty);
    if (key) writeDraft(key, undefined);
  }, [key]);

  return { value, set, patch, discard };
}
