import { screen, waitFor } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import DashboardPage from '@/app/dashboard/page';
import { json, mockFetch } from '@/test/fetch-mock';
import { renderPage } from '@/test/render';

const sessionOf = (role: string) => ({
  user: { id: 'u1', email: 'u@example.com', name: 'U', image: null, role },
  expires: '2030-01-01T00:00:00.000Z',
});

describe('/dashboard', () => {
  it.each([
    [sessionOf('STUDENT'), '/dashboard/student', 'Redirecting to student dashboard'],
    [sessionOf('TEACHER'), '/dashboard/teacher', 'Redirecting to teacher dashboard'],
    [sessionOf('PARENT'), '/parent-portal', 'Redirecting to parent portal'],
    [sessionOf('ADMIN'), '/admin', 'Redirecting to administration'],
    [sessionOf('GUEST'), '/dashboard/student', 'Unknown role, redirecting to student dashboard'],
    [null, '/login', 'No session, redirecting to login'],
  ])('sends %j to %s', async (session, target, line) => {
    const log = vi.spyOn(console, 'log').mockImplementation(() => undefined);
    mockFetch({ 'GET /api/auth/session': () => json(session) });
    renderPage(<DashboardPage />, '/dashboard');
    expect(screen.getByText('Redirecting to your dashboard...')).toBeInTheDocument();
    await waitFor(() => expect(screen.getByTestId('location')).toHaveTextContent(target));
    const lines = log.mock.calls.map((call) => call.join(' '));
    expect(lines).toContain(line);
    if (session) expect(lines).toContain(`Session found: u@example.com ${session.user.role}`);
  });
});
