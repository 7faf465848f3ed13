import { fireEvent, screen, within } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { swipeTarget } from '@/components/student/dashboard/sections';
import { StudentDashboard } from '@/components/student/dashboard/student-dashboard';
import { json, mockFetch } from '@/test/fetch-mock';
import { renderPage } from '@/test/render';

const SESSION = {
  user: { id: 'u1', email: 'ana@example.com', name: 'Ana', image: null, role: 'STUDENT' },
  expires: '2030-01-01T00:00:00.000Z',
};

const enrollment = (n: number) => ({
  id: `e${n}`,
  course: { id: `c${n}`, title: `Predmet ${n}`, description: null },
  enrolledAt: '2025-12-14T10:00:00.000Z',
  status: 'active',
});

function wideScreen(matches: boolean) {
  vi.stubGlobal('matchMedia', (query: string) => ({
    matches,
    media: query,
    addEventListener: () => undefined,
    removeEventListener: () => undefined,
  }));
}

function setup({
  teacherId = null as string | null,
  enrollments = [] as unknown[],
  progress = () => json({ progress: [] }),
} = {}) {
  return mockFetch({
    'GET /api/auth/session': () => json(SESSION),
    'GET /api/users/me': () => json({ id: 'u1', role: 'STUDENT', teacherId }),
    'GET /api/enrollments': () => json(enrollments),
    'GET /api/students/profile': progress,
    'GET /api/students/assigned-tests': () => json([]),
    'GET /api/materials': () => json([]),
  });
}

const sidebar = () => screen.getByRole('navigation', { name: 'Razdelki' });
const open = (label: string) =>
  fireEvent.click(within(sidebar()).getByRole('button', { name: label }));

describe('StudentDashboard', () => {
  it('shows the newest three courses on the overview and all of them under Učenje', async () => {
    wideScreen(true);
    setup({
      enrollments: [1, 2, 3, 4, 5].map(enrollment),
      progress: () =>
        json({
          progress: [
            { courseId: 'c1', progress: 100 },
            { courseId: 'c2', progress: 99 },
          ],
        }),
    });
    renderPage(<StudentDashboard />, '/dashboard/student');
    expect(await screen.findByText('Moji predmeti', {}, { timeout: 15000 })).toBeInTheDocument();
    expect(screen.getAllByRole('button', { name: 'Začni učenje' })).toHaveLength(3);
    expect(screen.getByText('100%')).toBeInTheDocument();
    expect(screen.queryByText('Predmet 4')).toBeNull();

    open('Učenje');
    expect(await screen.findByText('Predmet 5')).toBeInTheDocument();
    expect(screen.getByText('Opravljeno')).toBeInTheDocument();
    expect(screen.getAllByText('V teku')).toHaveLength(4);
  });

  it('replaces the overview with one alert when progress fails to load', async () => {
    wideScreen(true);
    setup({ progress: () => json({ error: 'Student profile not found' }, 404) });
    renderPage(<StudentDashboard />, '/dashboard/student');
    expect(
      await screen.findByText(
        'Prišlo je do napake pri nalaganju podatkov. Prosimo, poskusite znova kasneje.',
      ),
    ).toBeInTheDocument();
    expect(screen.queryByText('Hitri praktični test')).toBeNull();
  });

  it('hides content, AI settings and own materials from a student linked to a teacher', async () => {
    wideScreen(true);
    setup({ teacherId: 't1' });
    renderPage(<StudentDashboard />, '/dashboard/student');
    await vi.waitFor(() => expect(within(sidebar()).getAllByRole('button')).toHaveLength(9));
    expect(within(sidebar()).queryByRole('button', { name: 'Vsebine' })).toBeNull();
    open('AI Pomočnik');
    expect(screen.queryByRole('button', { name: 'AI Nastavitve' })).toBeNull();
    expect(screen.getAllByRole('tab').map((tab) => tab.textContent)).toEqual([
      'AI Klepet',
      'Zgodovina',
    ]);
  });

  it('offers everything to a student without a teacher; analytics shows the generic header', async () => {
    wideScreen(true);
    setup();
    renderPage(<StudentDashboard />, '/dashboard/student');
    expect(await screen.findByText('Hitri praktični test')).toBeInTheDocument();
    expect(within(sidebar()).getAllByRole('button')).toHaveLength(10);
    open('AI Pomočnik');
    expect(screen.getAllByRole('tab')).toHaveLength(3);
    expect(screen.getByRole('button', { name: 'AI Nastavitve' })).toBeInTheDocument();
    open('Analitika');
    expect(screen.getByRole('heading', { level: 1 })).toHaveTextContent('Dashboard');
    expect(screen.getByText('Upravljajte s svojim učenjem')).toBeInTheDocument();
  });

  it('uses the section row and the swipe hint on narrow screens', async () => {
    wideScreen(false);
    setup();
    renderPage(<StudentDashboard />, '/dashboard/student');
    expect(await screen.findByText('← Swipe to navigate →')).toBeInTheDocument();
    open('Vadba');
    expect(screen.getByRole('heading', { level: 2, name: 'Vadba in testi' })).toBeInTheDocument();
  });

  it.each([
    ['tools', 'left', 'overview'],
    ['overview', 'right', 'tools'],
    ['video', 'left', 'overview'],
    ['video', 'right', 'tools'],
    ['analytics', 'left', 'content'],
    ['practice', 'right', 'learning'],
    ['settings', 'left', 'overview'],
  ] as const)('a swipe on %s to the %s selects %s', (from, direction, to) =>
    expect(swipeTarget(from, direction)).toBe(to),
  );
});
