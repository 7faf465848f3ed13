import { render, screen } from '@testing-library/react';
import { MemoryRouter } from 'react-router';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { DesktopLayout } from '@/components/desktop-layout';
import { Providers } from '@/components/providers';
import { json, mockFetch } from '@/test/fetch-mock';

afterEach(() => {
  delete window.__DESKTOP__;
});

async function badge() {
  render(
    <DesktopLayout>
      <p>page</p>
    </DesktopLayout>,
  );
  const status = screen.getByRole('status');
  await vi.waitFor(() => expect(status).not.toHaveTextContent('Checking...'));
  return status;
}

describe('DesktopLayout badge', () => {
  it.each([
    ['without the shell', undefined, 'Web Mode 🌐', 'bg-blue-600'],
    ['with a working command', { invoke: vi.fn().mockResolvedValue(true) }, '✅', 'bg-green-600'],
    ['without an invoke function', {}, '❌', 'bg-red-600'],
    [
      'with a failing command',
      { invoke: vi.fn().mockRejectedValue(new Error('no such command')) },
      '❌',
      'bg-red-600',
    ],
  ])('%s', async (_case, desktop, text, colour) => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    vi.spyOn(console, 'log').mockImplementation(() => undefined);
    if (desktop) window.__DESKTOP__ = desktop;
    const status = await badge();
    expect(status).toHaveTextContent(text);
    expect(status).toHaveClass(colour);
    if (desktop && 'invoke' in desktop)
      expect(desktop.invoke).toHaveBeenCalledWith('check_ai_availability');
  });
});

describe('Providers', () => {
  it.each([
    [false, '🌍 Web mode - standard layout'],
    [true, '✅ Desktop mode detected - DesktopLayout should be active'],
  ])('adds the title bar only inside the shell (desktop: %s)', (desktop, line) => {
    const log = vi.spyOn(console, 'log').mockImplementation(() => undefined);
    mockFetch({ 'GET /api/auth/session': () => json(null) });
    if (desktop) window.__DESKTOP__ = {};
    render(
      <MemoryRouter>
        <Providers>
          <p>page</p>
        </Providers>
      </MemoryRouter>,
    );
    expect(screen.queryByText('🖥️ Tavrel - Desktop Mode') !== null).toBe(desktop);
    expect(log.mock.calls.map((call) => call[0])).toContain(line);
  });
});
