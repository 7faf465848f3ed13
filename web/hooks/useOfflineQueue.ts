/** Study actions made offline: queued per user, sent when the network returns or on "Sync Now". */
import { useQueryClient } from '@tanstack/react-query';
import { useCallback, useEffect, useSyncExternalStore } from 'react';
import { useSession } from '@/components/session-provider';
import { type ErrorRule, send } from '@/hooks/http';
import {
  enqueue,
  type FlushResult,
  flushQueue,
  isNetworkFailure,
  newActionId,
  onQueueChange,
  queuedActions,
} from '@/lib/offline-queue';

/** What a study action's write answers: sent now, or kept to be sent when the network returns. */
export interface StudyActionOutcome {
  queued: boolean;
}

/**
 * Sends a study action, or queues it when there is no network (no answer at all); an answer that
 * refuses it still fails. Use with `networkMode: 'always'`, so the write runs while offline.
 */
export async function sendStudyAction(
  userId: string | undefined,
  path: string,
  body: object,
  error: ErrorRule,
): Promise<StudyActionOutcome> {
  // One id for every attempt: if the answer to this one is lost, the queued repeat is recognised.
  const id = newActionId();
  if (userId && !navigator.onLine) {
    enqueue(userId, { path, body, id });
    return { queued: true };
  }
  try {
    await send<unknown>(path, { method: 'POST', body, headers: { 'Idempotency-Key': id }, error });
    return { queued: false };
  } catch (failure) {
    if (!userId || !isNetworkFailure(failure)) throw failure;
    enqueue(userId, { path, body, id });
    return { queued: true };
  }
}

/** The number of the signed-in user's actions still waiting to be sent. */
export function useQueuedCount(): number {
  const userId = useSession().data?.user.id;
  return useSyncExternalStore(onQueueChange, () => (userId ? queuedActions(userId).length : 0));
}

/** Sends what waits, then reloads every shown answer, so the screens show the server's figures. */
export function useSyncNow(): () => Promise<FlushResult> {
  const userId = useSession().data?.user.id;
  const queryClient = useQueryClient();
  return useCallback(async () => {
    const result = userId ? await flushQueue(userId) : { sent: 0, dropped: 0, left: 0 };
    await queryClient.invalidateQueries();
    return result;
  }, [userId, queryClient]);
}

/** Sends the user's waiting actions when the page opens online and whenever the network returns. */
export function useFlushOnReconnect(userId: string | null | undefined): void {
  const queryClient = useQueryClient();
  useEffect(() => {
    if (!userId) return;
    const flush = () => {
      if (!navigator.onLine || queuedActions(userId).length === 0) return;
      void flushQueue(userId).then((result) => {
        if (result.sent > 0) void queryClient.invalidateQueries();
      });
    };
    flush();
    window.addEventListener('online', flush);
    return () => window.removeEventListener('online', flush);
  }, [userId, queryClient]);
}
