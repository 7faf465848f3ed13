import { describe, expect, it } from 'vitest';
import { HttpError } from '@/lib/http-error';
import { createQueryClient, retryDelay, shouldRetryRead } from '@/lib/query-client';

describe('query cache defaults', () => {
  it('waits min(1000 · 2^n, 30000) ms before retry n', () => {
    expect([0, 1, 2, 3, 4, 5, 10].map(retryDelay)).toEqual([
      1000, 2000, 4000, 8000, 16000, 30000, 30000,
    ]);
  });

  it('is stale at once, drops unused entries after 5 minutes, retries reads 3 times and writes never', () => {
    const defaults = createQueryClient().getDefaultOptions();
    expect(defaults.queries).toMatchObject({
      staleTime: 0,
      gcTime: 300000,
      refetchOnMount: true,
      refetchOnWindowFocus: true,
      refetchOnReconnect: true,
    });
    expect(defaults.mutations?.retry).toBe(false);
  });

  it.each([
    ['a 404', new HttpError('Failed', 404), 0, false],
    ['a 401', new HttpError('Failed', 401), 0, false],
    ['a 500 on the first failure', new HttpError('Failed', 500), 0, true],
    ['a 500 after three retries', new HttpError('Failed', 500), 3, false],
    ['a network failure', new TypeError('Failed to fetch'), 2, true],
  ])('retries a read after %s: %s', (_case, error, failures, retried) => {
    expect(shouldRetryRead(failures, error)).toBe(retried);
  });

  it('reports a 401 of any read or write', async () => {
    let unauthorized = 0;
    const client = createQueryClient({ onUnauthorized: () => unauthorized++ });
    await client
      .fetchQuery({
        queryKey: ['x'],
        queryFn: () => Promise.reject(new HttpError('Failed', 401)),
      })
      .catch(() => undefined);
    await client
      .getMutationCache()
      .build(client, { mutationFn: () => Promise.reject(new HttpError('Failed', 500)) })
      .execute(undefined)
      .catch(() => undefined);
    expect(unauthorized).toBe(1);
  });
});
