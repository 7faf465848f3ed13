import { QueryClient } from '@tanstack/react-query';

/** Retry n (from 0) waits min(1000 · 2^n, 30000) ms. */
export function retryDelay(attempt: number): number {
  return Math.min(1000 * 2 ** attempt, 30000);
}

/**
 * The page's query cache: answers are stale at once, unused entries go after 5 minutes, stale
 * entries refetch on mount, focus and reconnect, reads retry 3 times, writes never.
 */
export function createQueryClient(): QueryClient {
  return new QueryClient({
    defaultOptions: {
      queries: {
        staleTime: 0,
        gcTime: 5 * 60 * 1000,
        refetchOnMount: true,
        refetchOnWindowFocus: true,
        refetchOnReconnect: true,
        retry: 3,
        retryDelay,
      },
      mutations: { retry: false },
    },
  });
}
