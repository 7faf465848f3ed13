import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { act, render, screen } from '@testing-library/react';
import { MemoryRouter, useLocation } from 'react-router';
import { describe, expect, it, vi } from 'vitest';
import { SessionBoundCache } from '@/components/session-bound-cache';
import { SessionProvider } from '@/components/session-provider';
import { persistedQueriesKey, saveQueries } from '@/lib/persisted-queries';
import { claimUserStores } from '@/lib/user-stores';
import { json, mockFetch } from '@/test/fetch-mock';

const sessionOf = (id: string, role: string) => ({
  user: { id, email: `${id}@example.com`, name: id, image: null, role },
  expires: '2099-01-01T00:00:00.000Z',
});

function renderFrame(session: object, client: QueryClient) {
  mockFetch({ 'GET /api/auth/session': () => json(session) });
  render(
    <MemoryRouter>
      <SessionProvider>
        <QueryClientProvider client={client}>
          <SessionBoundCache onUnauthorized={{ current: null }} />
        </QueryClientProvider>
      </SessionProvider>
    </MemoryRouter>,
  );
}

describe('SessionBoundCache', () => {
  it("gives a student back the answers last seen, and keeps none of other roles' answers", async () => {
    const earlier = new QueryClient();
    earlier.setQueryData(['enrollments'], [{ id: 'e1' }]);
    claimUserStores('ana');
    saveQueries(earlier, 'ana', localStorage);

    const student = new QueryClient();
    renderFrame(sessionOf('ana', 'STUDENT'), student);
    await vi.waitFor(() => expect(student.getQueryData(['enrollments'])).toEqual([{ id: 'e1' }]));

    const teacher = new QueryClient();
    renderFrame(sessionOf('tina', 'TEACHER'), teacher);
    await vi.waitFor(() => expect(localStorage.getItem('user-stores-owner')).toBe('tina'));
    await teacher.fetchQuery({ queryKey: ['students'], queryFn: async () => ['a pupil'] });
    await Promise.resolve();
    expect(localStorage.getItem(persistedQueriesKey('tina'))).toBeNull();
    // The student's kept answers went when another user took the browser.
    expect(localStorage.getItem(persistedQueriesKey('ana'))).toBeNull();
  });
  it.each([
    ['/dashboard/teacher?tab=forum', '/login?next=%2Fdashboard%2Fteacher%3Ftab%3Dforum'],
    ['/login', '/login'],
  ])('sends a 401 on %s to sign-in, which comes back there afterwards', async (from, to) => {
    mockFetch({ 'GET /api/auth/session': () => json(sessionOf('ana', 'TEACHER')) });
    const onUnauthorized: { current: (() => void) | null } = { current: null };
    function Where() {
      const { pathname, search } = useLocation();
      return <p data-testid="where">{`${pathname}${search}`}</p>;
    }
    render(
      <MemoryRouter initialEntries={[from]}>
        <SessionProvider>
          <QueryClientProvider client={new QueryClient()}>
            <SessionBoundCache onUnauthorized={onUnauthorized} />
            <Where />
          </QueryClientProvider>
        </SessionProvider>
      </MemoryRouter>,
    );
    await vi.waitFor(() => expect(onUnauthorized.current).not.toBeNull());
    act(() => onUnauthorized.current?.());
    await vi.waitFor(() => expect(screen.getByTestId('where')).toHaveTextContent(to));
  });
});
