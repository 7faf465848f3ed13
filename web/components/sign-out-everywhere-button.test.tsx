import { render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it, vi } from 'vitest';
import { SignOutEverywhereButton } from '@/components/sign-out-everywhere-button';
import { json, mockFetch } from '@/test/fetch-mock';

const CSRF = { 'GET /api/auth/csrf': () => json({ csrfToken: 'auth-tok' }) };

describe('SignOutEverywhereButton', () => {
  it('asks first, and Cancel ends nothing', async () => {
    const { paths } = mockFetch(CSRF);
    render(<SignOutEverywhereButton />);
    await userEvent.click(screen.getByRole('button', { name: 'Odjava z vseh naprav' }));
    expect(
      await screen.findByRole('dialog', { name: 'Odjava z vseh naprav?' }),
    ).toBeInTheDocument();
    await userEvent.click(screen.getByRole('button', { name: 'Prekliči' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    expect(paths()).toEqual([]);
  });

  it('ends every session once confirmed, and says so when that fails', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    let status = 500;
    const { requests } = mockFetch({
      ...CSRF,
      'POST /api/auth/signout/everywhere': () => json({ url: 'http://localhost/' }, status),
    });
    render(<SignOutEverywhereButton />);
    await userEvent.click(screen.getByRole('button', { name: 'Odjava z vseh naprav' }));
    await userEvent.click(await screen.findByRole('button', { name: 'Odjavi me povsod' }));
    expect(await screen.findByRole('alert')).toHaveTextContent(
      'Odjava ni uspela. Poskusite znova.',
    );

    status = 200;
    await userEvent.click(screen.getByRole('button', { name: 'Odjavi me povsod' }));
    await waitFor(() =>
      expect(requests.filter((r) => r.url === '/api/auth/signout/everywhere')).toHaveLength(2),
    );
    const form = new URLSearchParams(String(requests.at(-1)?.body));
    expect(form.get('csrfToken')).toBe('auth-tok');
    // Signing out on this device only is the other control's job.
    expect(requests.some((r) => r.url === '/api/auth/signout')).toBe(false);
  });
});
