/**
 * Study actions made without a network (a card rating, a finished focus session), kept in the
 * browser per user and sent when the network returns, in the order they were made.
 *
 * Each action is sent once: the queue is read, sent and shortened under one lock (shared by the
 * browser's tabs where it offers locks), and an action leaves the queue as soon as the server has
 * answered it. An action whose answer was lost on the way (the network failed after the server
 * took it) goes again with the same id in its `Idempotency-Key` header, and the server recognises
 * the repeat instead of recording it twice.
 */

export interface QueuedAction {
  /** Names the action in the queue, so it is removed exactly once. */
  id: string;
  path: string;
  body: object;
  queuedAt: string;
}

export interface FlushResult {
  sent: number;
  /** Refused by the server for good (a 4xx other than 401): asking again gives the same answer. */
  dropped: number;
  /** Still waiting: no network, a server error or an ended session stopped the flush. */
  left: number;
}

export const OFFLINE_QUEUE_PREFIX = 'offline-queue:';
const queueKey = (userId: string) => `${OFFLINE_QUEUE_PREFIX}${userId}`;

type Listener = () => void;
const listeners = new Set<Listener>();

/** Lets views follow the number of waiting actions. */
export function onQueueChange(listener: Listener): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

function changed() {
  for (const listener of listeners) listener();
}

export function queuedActions(userId: string, storage: Storage = localStorage): QueuedAction[] {
  try {
    const list: unknown = JSON.parse(storage.getItem(queueKey(userId)) ?? '[]');
    return Array.isArray(list) ? (list as QueuedAction[]) : [];
  } catch {
    return [];
  }
}

function write(userId: string, actions: QueuedAction[], storage: Storage) {
  if (actions.length === 0) storage.removeItem(queueKey(userId));
  else storage.setItem(queueKey(userId), JSON.stringify(actions));
  changed();
}

/** A new action id: the queue's key for it and the `Idempotency-Key` the server recognises. */
export const newActionId = () => crypto.randomUUID();

export function enqueue(
  userId: string,
  action: { path: string; body: object; id?: string },
  storage: Storage = localStorage,
): QueuedAction {
  const queued: QueuedAction = {
    id: action.id ?? newActionId(),
    path: action.path,
    body: action.body,
    queuedAt: new Date().toISOString(),
  };
  write(userId, [...queuedActions(userId, storage), queued], storage);
  return queued;
}

/** Sends one action; resolves with the answer's status, rejects when there is no network. */
export type Poster = (action: QueuedAction) => Promise<number>;

const postJson: Poster = async (action) => {
  const response = await fetch(action.path, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', 'Idempotency-Key': action.id },
    body: JSON.stringify(action.body),
    credentials: 'include',
  });
  return response.status;
};

async function sendAll(userId: string, storage: Storage, post: Poster): Promise<FlushResult> {
  const result: FlushResult = { sent: 0, dropped: 0, left: 0 };
  for (const action of queuedActions(userId, storage)) {
    let status: number;
    try {
      status = await post(action);
    } catch {
      break; // no network: the rest waits for the next attempt
    }
    if (status === 401 || status >= 500) break;
    if (status >= 200 && status < 300) result.sent += 1;
    else result.dropped += 1;
    // Re-read: actions queued while this one was on its way stay.
    write(
      userId,
      queuedActions(userId, storage).filter((queued) => queued.id !== action.id),
      storage,
    );
  }
  result.left = queuedActions(userId, storage).length;
  return result;
}

const running = new Map<string, Promise<FlushResult>>();

/**
 * Sends the user's waiting actions in order. Calls made while a flush runs share it; tabs of the
 * same browser take turns (Web Locks), so no action is sent by two of them.
 */
export function flushQueue(
  userId: string,
  storage: Storage = localStorage,
  post: Poster = postJson,
): Promise<FlushResult> {
  const current = running.get(userId);
  if (current) return current;
  const locks = typeof navigator !== 'undefined' ? navigator.locks : undefined;
  const run = (async (): Promise<FlushResult> =>
    locks
      ? await locks.request(queueKey(userId), () => sendAll(userId, storage, post))
      : await sendAll(userId, storage, post))();
  const flush = run.finally(() => running.delete(userId));
  running.set(userId, flush);
  return flush;
}

/** A failure of the network itself (no answer at all), as opposed to an answer that refuses. */
export const isNetworkFailure = (error: unknown) => error instanceof TypeError;
