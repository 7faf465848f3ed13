import { screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it, vi } from 'vitest';
import LoginPage from '@/app/login/page';
import { json, mockFetch } from '@/test/fetch-mock';
import { renderPage } from '@/test/render';

const SIGNED_OUT = { 'GET /api/auth/session': () => json(null) };
const CSRF = { 'GET /api/auth/csrf': () => json({ csrfToken: 'auth-tok' }) };

async function submit(email = 'ana@example.com', password = 'secret12') {
  const user = userEvent.setup();
  await user.type(screen.getByLabelText('Email Address'), email);
  await user.type(screen.getByLabelText('Password'), password);
  await user.click(screen.getByRole('button', { name: 'Sign In' }));
}

describe('LoginPage', () => {
  it('shows the fields, texts and the link to registration', () => {
    mockFetch(SIGNED_OUT);
    renderPage(<LoginPage />, '/login');
    expect(screen.getByRole('heading', { name: 'Tavrel' })).toBeInTheDocument();
    expect(screen.getByText('Welcome back! Please sign in to your account.')).toBeInTheDocument();
    expect(
      screen.getByText('Enter your credentials to access your learning dashboard'),
    ).toBeInTheDocument();
    expect(screen.getByPlaceholderText('Enter your email')).toHaveAttribute('type', 'email');
    expect(screen.getByPlaceholderText('Enter your password')).toHaveAttribute('type', 'password');
    expect(screen.getByRole('link', { name: 'Create one here' })).toHaveAttribute(
      'href',
      '/register',
    );
    expect(screen.getByText('Empowering education with AI.')).toBeInTheDocument();
  });

  it('toggles password visibility with the eye button', async () => {
    mockFetch(SIGNED_OUT);
    renderPage(<LoginPage />, '/login');
    await userEvent.click(screen.getByRole('button', { name: 'Show password' }));
    expect(screen.getByLabelText('Password')).toHaveAttribute('type', 'text');
  });

  it('posts the credentials with the CSRF token and goes to /dashboard on success', async () => {
    const { requests } = mockFetch({
      ...SIGNED_OUT,
      ...CSRF,
      'POST /api/auth/callback/credentials': () => json({ url: 'http://localhost/dashboard' }),
    });
    renderPage(<LoginPage />, '/login');
    await submit('Ana@Example.com', 'secret12');
    await waitFor(() => expect(screen.getByTestId('location')).toHaveTextContent('/dashboard'));
    const post = requests.find((r) => r.method === 'POST');
    const form = new URLSearchParams(String(post?.body));
    expect(form.get('email')).toBe('Ana@Example.com'); // sent as typed
    expect(form.get('password')).toBe('secret12');
    expect(form.get('csrfToken')).toBe('auth-tok');
    expect(post?.headers.get('Content-Type')).toBe('application/x-www-form-urlencoded');
  });

  it.each([
    [
      'a refused sign-in',
      () => json({ url: 'http://localhost/login?error=CredentialsSignin&code=credentials' }),
      'Invalid email or password. Please try again.',
    ],
    [
      'a pause the server asks for after failed attempts',
      () =>
        new Response(
          JSON.stringify({ url: 'http://localhost/login?error=TooManyAttempts&retryAfter=30' }),
          { status: 429, headers: { 'Content-Type': 'application/json', 'Retry-After': '30' } },
        ),
      'Too many failed sign-in attempts. Please try again in 30 seconds.',
    ],
    [
      'too many sign-ins at once from here',
      () => json({ error: 'Too many requests from your address are in progress' }, 429),
      'Too many sign-in attempts. Please wait a moment and try again.',
    ],
    [
      'an answer that is neither',
      () => json({}, 500),
      'An unexpected error occurred. Please try again.',
    ],
    [
      'a call that throws',
      () => Promise.reject(new TypeError('Failed to fetch')),
      'An error occurred. Please try again.',
    ],
  ])('shows its message for %s and keeps the typed values', async (_case, answer, message) => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    mockFetch({ ...SIGNED_OUT, ...CSRF, 'POST /api/auth/callback/credentials': answer });
    renderPage(<LoginPage />, '/login');
    await submit();
    expect(await screen.findByRole('alert')).toHaveTextContent(message);
    expect(screen.getByLabelText('Email Address')).toHaveValue('ana@example.com');
    expect(screen.getByRole('button', { name: 'Sign In' })).toBeEnabled();
  });

  it('disables the form and shows "Signing in..." while the request runs', async () => {
    let answer: (response: Response) => void = () => undefined;
    mockFetch({
      ...SIGNED_OUT,
      ...CSRF,
      'POST /api/auth/callback/credentials': () =>
        new Promise<Response>((resolve) => (answer = resolve)),
    });
    renderPage(<LoginPage />, '/login');
    await submit();
    const button = await screen.findByRole('button', { name: 'Signing in...' });
    expect(button).toBeDisabled();
    expect(screen.getByLabelText('Email Address')).toBeDisabled();
    expect(screen.getByRole('button', { name: 'Show password' })).toBeDisabled();
    answer(json({ url: 'http://localhost/login?error=CredentialsSignin' }));
    expect(await screen.findByRole('button', { name: 'Sign In' })).toBeEnabled();
  });
  it.each([
    ['the page that sent the user here', '/login?next=%2Fai-chat%3Ftab%3D2', '/ai-chat', true],
    [
      'the dashboard for an address off the site',
      '/login?next=%2F%2Fevil.example',
      '/dashboard',
      false,
    ],
  ])('goes back to %s after signing in', async (_case, path, target, notice) => {
    mockFetch({
      ...SIGNED_OUT,
      ...CSRF,
      'POST /api/auth/callback/credentials': () => json({ url: 'http://localhost/dashboard' }),
    });
    renderPage(<LoginPage />, path);
    expect(screen.queryByTestId('session-ended') !== null).toBe(notice);
    await submit();
    await waitFor(() => expect(screen.getByTestId('location')).toHaveTextContent(target));
  });
});
