import { act, render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { SessionProvider, useSession } from '@/components/session-provider';
import type { Session } from '@/lib/auth-client';
import { recallSession, rememberSession } from '@/lib/offline-session';
import { json, mockFetch } from '@/test/fetch-mock';

function Status() {
  const { status, data } = useSession();
  return <p data-testid="status">{`${status} ${data?.user.email ?? ''}`.trim()}</p>;
}

function OfflineFlag() {
  return <p data-testid="offline">{useSession().offline ? 'offline' : 'online'}</p>;
}

const signedIn = {
  user: { id: 'u1', email: 'ana@example.com', name: 'Ana', image: null, role: 'STUDENT' },
  expires: '2030-01-01T00:00:00.000Z',
};

describe('SessionProvider', () => {
  it('reads the session at start, every 300 seconds and when the window regains focus', async () => {
    vi.useFakeTimers();
    const { paths } = mockFetch({ 'GET /api/auth/session': () => json(signedIn) });
    render(
      <SessionProvider refetchInterval={300} refetchOnWindowFocus>
        <Status />
      </SessionProvider>,
    );
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(screen.getByTestId('status')).toHaveTextContent('authenticated ana@example.com');
    const reads = () => paths().filter((p) => p === 'GET /api/auth/session').length;
    expect(reads()).toBe(1);

    await act(() => vi.advanceTimersByTimeAsync(299_000));
    expect(reads()).toBe(1);
    await act(() => vi.advanceTimersByTimeAsync(1_000));
    expect(reads()).toBe(2);

    await act(async () => {
      window.dispatchEvent(new Event('focus'));
      await vi.advanceTimersByTimeAsync(0);
    });
    expect(reads()).toBe(3);
  });

  it('counts a failed first read as signed out and keeps a known session when a re-read fails', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    let up = false;
    mockFetch({ 'GET /api/auth/session': () => (up ? json(signedIn) : json({}, 503)) });
    render(
      <SessionProvider>
        <Status />
      </SessionProvider>,
    );
    expect(await screen.findByText('unauthenticated')).toBeInTheDocument();
    up = true;
    await act(async () => window.dispatchEvent(new Event('focus')));
    expect(await screen.findByText('authenticated ana@example.com')).toBeInTheDocument();
    up = false;
    await act(async () => window.dispatchEvent(new Event('focus')));
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(screen.getByTestId('status')).toHaveTextContent('authenticated ana@example.com');
  });

  it('opens offline with the last session the server confirmed, and forgets it only when the server says so', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    mockFetch({ 'GET /api/auth/session': () => json(signedIn) });
    const first = render(
      <SessionProvider>
        <Status />
      </SessionProvider>,
    );
    expect(await screen.findByText('authenticated ana@example.com')).toBeInTheDocument();
    first.unmount();

    // A reload without a network: the request fails, the kept session opens the page, marked offline.
    let answer: () => Response | Promise<Response> = () =>
      Promise.reject(new TypeError('Failed to fetch'));
    mockFetch({ 'GET /api/auth/session': () => answer() });
    render(
      <SessionProvider>
        <Status />
        <OfflineFlag />
      </SessionProvider>,
    );
    expect(await screen.findByText('authenticated ana@example.com')).toBeInTheDocument();
    expect(screen.getByTestId('offline')).toHaveTextContent('offline');

    // Back online, the server says the session is over: it is gone, here and in the store.
    answer = () => json({});
    await act(async () => window.dispatchEvent(new Event('online')));
    expect(await screen.findByText('unauthenticated')).toBeInTheDocument();
    expect(screen.getByTestId('offline')).toHaveTextContent('online');
    expect(recallSession()).toBeNull();
  });

  it('does not open offline with a kept session that has expired', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    rememberSession({ ...signedIn, expires: '2020-01-01T00:00:00.000Z' } as Session);
    mockFetch({ 'GET /api/auth/session': () => Promise.reject(new TypeError('Failed to fetch')) });
    render(
      <SessionProvider>
        <Status />
      </SessionProvider>,
    );
    expect(await screen.findByText('unauthenticated')).toBeInTheDocument();
  });
});
