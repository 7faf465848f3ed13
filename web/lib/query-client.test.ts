import { describe, expect, it } from 'vitest';
import { createQueryClient, retryDelay } from '@/lib/query-client';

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
      retry: 3,
      refetchOnMount: true,
      refetchOnWindowFocus: true,
      refetchOnReconnect: true,
    });
    expect(defaults.mutations?.retry).toBe(false);
  });
});
