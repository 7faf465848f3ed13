import { fireEvent, screen, within } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { GamificationDashboard } from '@/components/student/progress/gamification-dashboard';
import type { GamificationData } from '@/hooks/useProgressViews';
import { json, mockFetch } from '@/test/fetch-mock';
import { renderPage } from '@/test/render';

const WAIT = { timeout: 15000 };

const data = (points: number, unlocked = '[]'): GamificationData => ({
  profile: { totalPoints: points, currentStreak: 2, longestStreak: 4, unlockedFeatures: unlocked },
  achievements: Array.from({ length: 8 }, (_, i) => ({
    name: `Dosežek ${i}`,
    description: 'Opis',
    icon: '🏆',
    unlockedAt: '2025-12-14T00:00:00.000Z',
  })),
  recentActivities: [],
  availableUnlocks: [
    { name: 'cheap', displayName: 'Cheap One', description: 'A', pointsRequired: 150 },
    { name: 'dear', displayName: 'Dear One', description: 'B', pointsRequired: 151 },
  ],
});

describe('GamificationDashboard', () => {
  it('shows a failed load as an error with a retry, never as a lasting spinner', async () => {
    let fail = true;
    mockFetch({
      'GET /api/students/gamification': () => (fail ? json({ error: 'down' }, 500) : json(data(3))),
    });
    renderPage(<GamificationDashboard studentId="u1" />);
    expect(
      await screen.findByText('Your achievements could not be loaded.', {}, { timeout: 60000 }),
    ).toBeInTheDocument();
    fail = false;
    fireEvent.click(screen.getByText('Try again'));
    expect(await screen.findByText('Total Points', {}, WAIT)).toBeInTheDocument();
    expect(screen.getAllByText('Unlocked')).toHaveLength(6); // the first six of eight
  });

  it('enables an unlock at its price and hides it once the reloaded data lists it', async () => {
    let unlocked = '[]';
    const { paths } = mockFetch({
      'GET /api/students/gamification': () => json(data(150, unlocked)),
      'GET /api/csrf/token': () => json({ csrfToken: 't' }),
      'POST /api/students/unlock-feature': () => {
        unlocked = '["cheap"]';
        return json({ success: true });
      },
    });
    renderPage(<GamificationDashboard studentId="u1" />);
    await screen.findByText('Cheap One', {}, WAIT);
    const [cheap, dear] = screen.getAllByText('Unlock', { selector: 'button' });
    expect(cheap).toBeEnabled();
    expect(dear).toBeDisabled(); // 150 points against 151

    fireEvent.click(cheap as HTMLElement);
    const dialog = await screen.findByRole('dialog', {}, WAIT);
    expect(within(dialog).getByText('Unlock Cheap One')).toBeInTheDocument();
    fireEvent.click(within(dialog).getByText('Unlock (150 pts)'));
    await screen.findByLabelText('Unlocked', {}, WAIT);
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(screen.getAllByText('Unlock', { selector: 'button' })).toHaveLength(1);
    expect(paths()).toContain('POST /api/students/unlock-feature');
  });
});
