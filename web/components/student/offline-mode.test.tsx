import { act, fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { OfflineMode } from '@/components/student/offline-mode';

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

  it('synchronises after two seconds and shows the time', async () => {
    vi.useFakeTimers();
    render(<OfflineMode />);
    fireEvent.click(screen.getByRole('button', { name: 'Sync Now' }));
    expect(screen.getByRole('button', { name: 'Syncing...' })).toBeDisabled();
    await act(() => vi.advanceTimersByTimeAsync(2_000));
    expect(screen.getByText(/^Last sync: /)).toBeInTheDocument();
  });
});
