import { describe, expect, it, vi } from 'vitest';
import { sendStudyAction } from '@/hooks/useOfflineQueue';
import { fixed } from '@/hooks/http';
import { enqueue, flushQueue, type QueuedAction, queuedActions } from '@/lib/offline-queue';
import { json, mockFetch } from '@/test/fetch-mock';

function setOnline(online: boolean) {
  Object.defineProperty(navigator, 'onLine', { configurable: true, get: () => online });
}

const RATING = { reviewId: 'r1', quality: 3 };
const ERROR = fixed('Failed to submit review');

describe('study actions made offline', () => {
  it('are queued per user when there is no network, and refused ones still fail', async () => {
    setOnline(false);
    const { fetchMock } = mockFetch({});
    await expect(sendStudyAction('ana', '/api/x', RATING, ERROR)).resolves.toEqual({
      queued: true,
    });
    expect(fetchMock).not.toHaveBeenCalled();

    setOnline(true);
    vi.stubGlobal('fetch', () => Promise.reject(new TypeError('Failed to fetch')));
    await expect(sendStudyAction('ana', '/api/y', RATING, ERROR)).resolves.toEqual({
      queued: true,
    });
    mockFetch({ 'POST /api/z': () => json({ error: 'bad' }, 400) });
    await expect(sendStudyAction('ana', '/api/z', RATING, ERROR)).rejects.toThrow(
      'Failed to submit review',
    );
    expect(queuedActions('ana').map((action) => action.path)).toEqual(['/api/x', '/api/y']);
    expect(queuedActions('bor')).toEqual([]);
  });

  it('go again with the id of the attempt whose answer was lost, so the server sees a repeat', async () => {
    setOnline(true);
    const keys: (string | null)[] = [];
    vi.stubGlobal('fetch', (_url: string, init: RequestInit) => {
      keys.push(new Headers(init.headers).get('Idempotency-Key'));
      return Promise.reject(new TypeError('Failed to fetch'));
    });
    await sendStudyAction('ana', '/api/x', RATING, ERROR);
    const { requests } = mockFetch({ 'POST /api/x': () => json({}) });
    await flushQueue('ana');
    expect(keys[0]).toBeTruthy();
    expect(requests.map((request) => request.headers.get('Idempotency-Key'))).toEqual([keys[0]]);
  });

  it('are sent once, in order, however many flushes are asked for at a time', async () => {
    for (const path of ['/a', '/b', '/c']) enqueue('ana', { path, body: {} });
    const sent: string[] = [];
    let release: () => void = () => undefined;
    const gate = new Promise<void>((resolve) => {
      release = resolve;
    });
    const post = async (action: QueuedAction) => {
      await gate;
      sent.push(action.path);
      return action.path === '/b' ? 404 : 200;
    };
    const flushes = [flushQueue('ana', localStorage, post), flushQueue('ana', localStorage, post)];
    release();
    const [first, second] = await Promise.all(flushes);
    expect(sent).toEqual(['/a', '/b', '/c']);
    expect(first).toEqual({ sent: 2, dropped: 1, left: 0 });
    expect(second).toBe(first);
    expect(await flushQueue('ana', localStorage, post)).toEqual({ sent: 0, dropped: 0, left: 0 });
    expect(sent).toHaveLength(3);
  });

  it.each([
    ['no network', () => Promise.reject(new TypeError('offline'))],
    ['a server error', () => Promise.resolve(503)],
    ['an ended session', () => Promise.resolve(401)],
  ])('wait in the queue after %s, and keep what was queued meanwhile', async (_case, answer) => {
    enqueue('ana', { path: '/a', body: {} });
    enqueue('ana', { path: '/b', body: {} });
    let calls = 0;
    const result = await flushQueue('ana', localStorage, () => {
      calls += 1;
      return answer();
    });
    expect(calls).toBe(1);
    expect(result).toEqual({ sent: 0, dropped: 0, left: 2 });
    expect(queuedActions('ana').map((action) => action.path)).toEqual(['/a', '/b']);
  });
});
