import { act, fireEvent, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { OfflineMode } from '@/components/student/offline-mode';
import { enqueue, queuedActions } from '@/lib/offline-queue';
import { json, mockFetch } from '@/test/fetch-mock';
import { renderPage } from '@/test/render';

const SESSION = {
  user: { id: 'u1', email: 'ana@example.com', name: 'Ana', image: null, role: 'STUDENT' },
  expires: '2099-01-01T00:00:00.000Z',
};

function render(element: React.ReactElement, routes: Parameters<typeof mockFetch>[0] = {}) {
  const fetches = mockFetch({ 'GET /api/auth/session': () => json(SESSION), ...routes });
  renderPage(element);
  return fetches;
}

function setOnline(online: boolean) {
  Object.defineProperty(navigator, 'onLine', { configurable: true, get: () => online });
  act(() => {
    window.dispatchEvent(new Event(online ? 'online' : 'offline'));
  });
}

describe('OfflineMode', () => {
  it('follows the connection: badge, warning and sync buttons', () => {
    render(<OfflineMode />);
    expect(screen.getByTestId('online-badge')).toHaveTextContent('Online');
    expect(screen.getByText('All features available')).toBeInTheDocument();
    setOnline(false);
    expect(screen.getByTestId('online-badge')).toHaveTextContent('Offline');
    expect(screen.getByText("You're offline")).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Sync Now' })).toBeDisabled();
    expect(screen.getByRole('button', { name: 'Sync to Desktop' })).toBeDisabled();
    setOnline(true);
    expect(screen.queryByText("You're offline")).toBeNull();
    expect(screen.getByRole('button', { name: 'Sync Now' })).toBeEnabled();
  });

  it('lists five of seven cached items and empties the list and every cache on clearing', async () => {
    const deleted: string[] = [];
    vi.stubGlobal('caches', {
      keys: async () => ['tavrel-shell-v1', 'other'],
      delete: async (name: string) => deleted.push(name) > 0,
    });
    render(<OfflineMode />);
    expect(screen.getByText('976.7 KB')).toBeInTheDocument();
    expect(screen.getByText('Total cached: 976.7 KB')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'View all 7 items' })).toBeInTheDocument();
    expect(
      screen.getAllByRole('listitem').filter((li) => li.textContent?.includes('/')),
    ).toHaveLength(5);
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Clear Cache' })));
    expect(deleted).toEqual(['tavrel-shell-v1', 'other']);
    expect(screen.getByText('Total cached: 0 B')).toBeInTheDocument();
    expect(screen.getByTestId('cache-count')).toHaveTextContent('0 items');
    expect(screen.queryByRole('button', { name: /View all/ })).toBeNull();
  });

  it('sends the study actions made offline once and says what it did', async () => {
    let answer = 503;
    const { paths } = render(<OfflineMode />, {
      'POST /api/flashcards/review/submit': () => json({}, answer),
      'POST /api/focus/sessions': () => json({}, 201),
    });
    enqueue('u1', { path: '/api/flashcards/review/submit', body: { reviewId: 'r1', quality: 3 } });
    enqueue('u1', { path: '/api/focus/sessions', body: { duration: 25 } });
    // The count shows once the session (whose user owns the queue) has arrived.
    await vi.waitFor(() =>
      expect(screen.getByTestId('sync-status')).toHaveTextContent('2 changes waiting'),
    );

    // A server that fails keeps both, in order, for the next attempt.
    fireEvent.click(screen.getByRole('button', { name: 'Sync Now' }));
    expect(await screen.findByTestId('sync-outcome')).toHaveTextContent(
      '2 still waiting for the connection.',
    );
    expect(queuedActions('u1')).toHaveLength(2);

    answer = 200;
    fireEvent.click(screen.getByRole('button', { name: 'Sync Now' }));
    await vi.waitFor(() =>
      expect(screen.getByTestId('sync-outcome')).toHaveTextContent('Sent 2 changes made offline.'),
    );
    expect(screen.getByText(/^Last sync: /)).toBeInTheDocument();
    expect(screen.getByTestId('sync-status')).toHaveTextContent('All synced');
    const posts = paths().filter((path) => path.startsWith('POST'));
    expect(posts).toEqual([
      'POST /api/flashcards/review/submit',
      'POST /api/flashcards/review/submit',
      'POST /api/focus/sessions',
    ]);

    fireEvent.click(screen.getByRole('button', { name: 'Sync Now' }));
    await vi.waitFor(() =>
      expect(screen.getByTestId('sync-outcome')).toHaveTextContent(/^Nothing needed syncing/),
    );
    expect(paths().filter((path) => path.startsWith('POST'))).toHaveLength(3);
  });
});
