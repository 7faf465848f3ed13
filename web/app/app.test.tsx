import { QueryClientProvider } from '@tanstack/react-query';
import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it, vi } from 'vitest';
import { Link, MemoryRouter, Route, Routes } from 'react-router';
import { AppRoutes } from '@/app/app';
import LandingPage from '@/app/landing/page';
import { RootRedirect } from '@/components/role-gate';
import { RouteBoundary } from '@/components/route-boundary';
import { SessionProvider } from '@/components/session-provider';
import { ThemeProvider } from '@/components/theme-provider';
import { json, mockFetch } from '@/test/fetch-mock';
import { createTestQueryClient } from '@/test/query-wrapper';
import { renderPage } from '@/test/render';

const sessionOf = (role: string) => ({
  user: { id: 'u1', email: 'u@example.com', name: 'U', image: null, role },
  expires: '2030-01-01T00:00:00.000Z',
});

function Providers({ path, children }: { path: string; children: React.ReactNode }) {
  return (
    <MemoryRouter initialEntries={[path]}>
      <SessionProvider>
        <ThemeProvider>
          <QueryClientProvider client={createTestQueryClient()}>{children}</QueryClientProvider>
        </ThemeProvider>
      </SessionProvider>
    </MemoryRouter>
  );
}

function renderAt(path: string, session: unknown = null) {
  mockFetch({ 'GET /api/auth/session': () => json(session) });
  return render(
    <Providers path={path}>
      <AppRoutes />
    </Providers>,
  );
}

describe('page routes', () => {
  it('"/" shows the landing page to a visitor without a session', async () => {
    renderAt('/');
    expect(
      await screen.findByRole('region', { name: 'AI Learning Kestrin hero section' }),
    ).toBeInTheDocument();
    expect(screen.getByRole('heading', { level: 1 })).toHaveTextContent('AI LearningKestrin');
  });

  it.each(['/nowhere', '/pricing', '/dashboard/unknown'])(
    '%s shows the not-found page',
    async (path) => {
      renderAt(path);
      expect(
        await screen.findByRole('heading', { name: '404 - Page Not Found' }),
      ).toBeInTheDocument();
      expect(screen.getByText('Could not find requested resource')).toBeInTheDocument();
      expect(screen.getByRole('link', { name: 'Return Home' })).toHaveAttribute('href', '/');
    },
  );
});

describe('role homes', () => {
  it.each([
    ['STUDENT', '/dashboard/student'],
    ['TEACHER', '/dashboard/teacher'],
    ['PARENT', '/parent-portal'],
    ['ADMIN', '/admin'],
  ])('a signed-in %s goes from "/" and from the landing page to %s', async (role, home) => {
    for (const [path, page] of [
      ['/', <RootRedirect key="root" />],
      ['/landing', <LandingPage key="landing" />],
    ] as const) {
      mockFetch({ 'GET /api/auth/session': () => json(sessionOf(role)) });
      const { unmount } = renderPage(page, path);
      expect(await screen.findByTestId('location')).toHaveTextContent(home);
      unmount();
    }
  });
});

let failing = true;
function Fragile() {
  if (failing) throw new Error('broken page');
  return <p>page content</p>;
}

describe('RouteBoundary', () => {
  it('keeps sign-out and the way home, and a new path (a link, Back) clears the failure', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    mockFetch({ 'GET /api/auth/session': () => json(sessionOf('TEACHER')) });
    failing = true;
    render(
      <Providers path="/broken">
        <RouteBoundary>
          <Routes>
            <Route path="/broken" element={<Fragile />} />
            <Route path="/elsewhere" element={<Link to="/broken">back to broken</Link>} />
          </Routes>
        </RouteBoundary>
        <Link to="/elsewhere">elsewhere</Link>
      </Providers>,
    );
    expect(await screen.findByRole('button', { name: 'Odjava' })).toBeEnabled();
    expect(screen.getByText('broken page')).toBeInTheDocument();
    expect(screen.getByRole('link', { name: 'Na začetno stran' })).toHaveAttribute('href', '/');

    await userEvent.click(screen.getByRole('link', { name: 'elsewhere' }));
    expect(screen.getByRole('link', { name: 'back to broken' })).toBeInTheDocument();
    expect(screen.queryByText('Something went wrong')).not.toBeInTheDocument();

    failing = false;
    await userEvent.click(screen.getByRole('link', { name: 'back to broken' }));
    expect(screen.getByText('page content')).toBeInTheDocument();
  });
});
