import { MutationCache, onlineManager, QueryCache, QueryClient } from '@tanstack/react-query';
import { isClientError, isUnauthorized } from '@/lib/http-error';

/** Retry n (from 0) waits min(1000 · 2^n, 30000) ms. */
export function retryDelay(attempt: number): number {
  return Math.min(1000 * 2 ** attempt, 30000);
}

const MAX_READ_RETRIES = 3;

/** Failed reads are retried 3 times, except 4xx answers: the server refused on purpose. */
export function shouldRetryRead(failureCount: number, error: unknown): boolean {
  return !isClientError(error) && failureCount < MAX_READ_RETRIES;
}

interface QueryClientOptions {
  /** Called when any read or write is answered 401: the session is gone. */
  onUnauthorized?: () => void;
}

/**
 * The page's query cache: answers are stale at once, unused entries go after 5 minutes, stale
 * entries refetch on mount, focus and reconnect, reads retry 3 times (never on 4xx), writes never.
 */
export function createQueryClient({ onUnauthorized }: QueryClientOptions = {}): QueryClient {
  // The cache assumes a network until the browser says otherwise: a page opened offline tells it
  // at once, so its reads wait for the network (showing what was kept) instead of failing.
  if (typeof navigator !== 'undefined') onlineManager.setOnline(navigator.onLine);
  const onError = (error: unknown) => {
    if (isUnauthorized(error)) onUnauthorized?.();
  };
  return new QueryClient({
    queryCache: new QueryCache({ onError }),
    mutationCache: new MutationCache({ onError }),
    defaultOptions: {
      queries: {
        staleTime: 0,
        gcTime: 5 * 60 * 1000,
        refetchOnMount: true,
        refetchOnWindowFocus: true,
        refetchOnReconnect: true,
        retry: shouldRetryRead,
        retryDelay,
      },
      mutations: { retry: false },
    },
  });
}
