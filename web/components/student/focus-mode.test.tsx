import { act, fireEvent, screen } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { FocusMode } from '@/components/student/focus-mode';
import { json, mockFetch } from '@/test/fetch-mock';
import { renderPage } from '@/test/render';
import { stubResizeObserver } from '@/test/resize-observer';

const SESSION = {
  user: { id: 'u1', email: 'ana@example.com', name: 'Ana', image: null, role: 'STUDENT' },
  expires: '2030-01-01T00:00:00.000Z',
};

beforeEach(() => {
  // jsdom has no media playback and no resize observer (the volume slider asks for one).
  stubResizeObserver();
  vi.spyOn(HTMLMediaElement.prototype, 'play').mockResolvedValue(undefined);
  vi.spyOn(HTMLMediaElement.prototype, 'pause').mockImplementation(() => undefined);
});

async function startDefaultSession(history: unknown[] = []) {
  vi.useFakeTimers();
  vi.setSystemTime(new Date('2025-12-14T10:00:00.000Z'));
  const server = mockFetch({
    'GET /api/auth/session': () => json(SESSION),
    'GET /api/focus/sessions': () => json(history),
    'POST /api/focus/sessions': () => json({ id: 's1' }, 201),
    'POST /api/focus/music': () => json({ musicUrl: '/api/focus/music/tracks/lofi.wav' }),
  });
  renderPage(<FocusMode />);
  for (let i = 0; i < 5; i += 1) await act(() => vi.advanceTimersByTimeAsync(10));
  fireEvent.click(screen.getByRole('button', { name: 'Start Focus Mode' }));
  await act(() => vi.advanceTimersByTimeAsync(0));
  return server;
}

const posted = (requests: ReturnType<typeof mockFetch>['requests'], url: string) =>
  requests
    .filter((r) => r.method === 'POST' && r.url === url)
    .map((r) => JSON.parse(String(r.body)));

describe('FocusMode', () => {
  it('runs a work phase into a break and saves the minutes spent in focus with the cycle reached', async () => {
    const { requests } = await startDefaultSession();
    expect(screen.getByTestId('focus-phase')).toHaveTextContent('Focus 1/4');
    expect(screen.getByTestId('focus-time')).toHaveTextContent('25:00');
    expect(screen.getByText('Focus Mode Active')).toBeInTheDocument();
    expect(screen.getByText('Lofi')).toBeInTheDocument();
    expect(screen.getByText('5min')).toBeInTheDocument();
    // The first request has no pulse yet.
    expect(posted(requests, '/api/focus/music')).toEqual([{ type: 'lofi', duration: 25 }]);

    await act(() => vi.advanceTimersByTimeAsync(1_500_000));
    expect(screen.getByTestId('focus-phase')).toHaveTextContent('Break 1/4');
    expect(screen.getByTestId('focus-time')).toHaveTextContent('05:00');

    await act(() => vi.advanceTimersByTimeAsync(300_000));
    expect(screen.getByTestId('focus-phase')).toHaveTextContent('Focus 2/4');
    expect(posted(requests, '/api/focus/music')).toHaveLength(2);

    await act(() => vi.advanceTimersByTimeAsync(59_000));
    fireEvent.click(screen.getByRole('button', { name: 'End Focus Session' }));
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(screen.queryByText('Focus Mode Active')).toBeNull();
    expect(screen.getByRole('button', { name: 'Start Focus Mode' })).toBeInTheDocument();
    const [saved] = posted(requests, '/api/focus/sessions');
    // 25 minutes and 59 seconds of focus; the break does not count.
    expect(saved).toMatchObject({ duration: 26, musicType: 'lofi', pomodoroCycles: 2 });
    expect(saved.id).toMatch(/^session-\d+$/);
  });

  it('saves nothing for a session stopped after a few seconds', async () => {
    const { requests } = await startDefaultSession();
    await act(() => vi.advanceTimersByTimeAsync(8_000));
    fireEvent.click(screen.getByRole('button', { name: 'End Focus Session' }));
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(posted(requests, '/api/focus/sessions')).toEqual([]);
    expect(screen.getByRole('button', { name: 'Start Focus Mode' })).toBeInTheDocument();
  });

  it('keeps wall-clock time when the browser runs its ticks late', async () => {
    await startDefaultSession();
    // A background tab: ten minutes pass while no tick runs, then one tick comes.
    vi.setSystemTime(Date.now() + 600_000);
    await act(() => vi.advanceTimersByTimeAsync(1_000));
    expect(screen.getByTestId('focus-time')).toHaveTextContent('14:59');
  });

  it('ends a run that finished in a background tab as soon as the tab shows again, saved once', async () => {
    const { requests } = await startDefaultSession();
    // Four 25-minute cycles and three breaks pass in a hidden tab whose timers barely run.
    vi.setSystemTime(Date.now() + 120 * 60_000);
    await act(async () => document.dispatchEvent(new Event('visibilitychange')));
    expect(screen.getByRole('button', { name: 'Start Focus Mode' })).toBeInTheDocument();
    await act(() => vi.advanceTimersByTimeAsync(1_000));
    expect(posted(requests, '/api/focus/sessions')).toEqual([
      expect.objectContaining({ duration: 100, pomodoroCycles: 4 }),
    ]);
  });

  it('shows 0 while muted and the previous volume again when unmuted', async () => {
    await startDefaultSession();
    expect(screen.getByTestId('focus-volume')).toHaveTextContent('50');
    fireEvent.click(screen.getByRole('button', { name: 'Mute' }));
    expect(screen.getByTestId('focus-volume')).toHaveTextContent('0');
    fireEvent.click(screen.getByRole('button', { name: 'Unmute' }));
    expect(screen.getByTestId('focus-volume')).toHaveTextContent('50');
  });

  it('lists the five newest saved sessions', async () => {
    const rows = Array.from({ length: 6 }, (_, i) => ({
      id: `s${i}`,
      duration: 25 + i,
      musicType: 'ambient',
      pomodoroCycles: i,
      completedAt: i === 1 ? null : '2025-12-14T09:00:00.000Z',
    }));
    await startDefaultSession(rows);
    expect(screen.getByText('Focus Sessions')).toBeInTheDocument();
    expect(screen.getAllByText(/^\d+ min$/)).toHaveLength(5);
    expect(screen.getByText('ambient • 1 cycles')).toBeInTheDocument();
    expect(screen.getByText('In Progress')).toBeInTheDocument();
    expect(screen.queryByText('30 min')).toBeNull();
  });
});
