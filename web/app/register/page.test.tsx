import { screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it, vi } from 'vitest';
import RegisterPage from '@/app/register/page';
import { json, mockFetch, text } from '@/test/fetch-mock';
import { renderPage } from '@/test/render';

const SIGNED_OUT = { 'GET /api/auth/session': () => json(null) };

async function fill(fields: { name?: string; email?: string; password: string; confirm: string }) {
  const user = userEvent.setup();
  await user.type(screen.getByLabelText('Full Name'), fields.name ?? 'Ana Novak');
  await user.type(screen.getByLabelText('Email Address'), fields.email ?? 'ana@example.com');
  await user.type(screen.getByLabelText('Password'), fields.password);
  await user.type(screen.getByLabelText('Confirm Password'), fields.confirm);
  await user.click(screen.getByRole('button', { name: 'Create Account' }));
}

describe('RegisterPage', () => {
  it('shows the fields in order with the role select defaulting to Student', async () => {
    mockFetch(SIGNED_OUT);
    renderPage(<RegisterPage />, '/register');
    expect(screen.getByRole('heading', { name: 'Join Tavrel' })).toBeInTheDocument();
    expect(
      screen.getByText('Create your account and start your learning journey.'),
    ).toBeInTheDocument();
    const labels = Array.from(document.querySelectorAll('form label')).map((l) => l.textContent);
    expect(labels).toEqual([
      'Full Name',
      'Email Address',
      'I am a',
      'Password',
      'Confirm Password',
    ]);
    expect(await screen.findByRole('combobox', { name: 'I am a' })).toHaveTextContent('Student');
    expect(screen.getByPlaceholderText('Create a password')).toBeInTheDocument();
    expect(screen.getByPlaceholderText('Confirm your password')).toBeInTheDocument();
    expect(screen.getByRole('link', { name: 'Sign in here' })).toHaveAttribute('href', '/login');
  });

  it.each([
    ['a mismatch before length', 'abc', 'abd', 'Passwords do not match'],
    ['a short password', 'abcde', 'abcde', 'Password must be at least 6 characters long'],
  ])('reports %s and sends nothing', async (_case, password, confirm, message) => {
    const { paths } = mockFetch(SIGNED_OUT);
    renderPage(<RegisterPage />, '/register');
    await fill({ password, confirm });
    expect(await screen.findByRole('alert')).toHaveTextContent(message);
    expect(paths()).not.toContain('POST /api/users');
  });

  it('sends the trimmed, lower-cased e-mail and trimmed name, then shows success and goes to /login', async () => {
    const { requests } = mockFetch({
      ...SIGNED_OUT,
      'POST /api/users': () => json({ message: 'User created successfully' }, 201),
    });
    renderPage(<RegisterPage />, '/register');
    await fill({
      name: '  Ana Novak ',
      email: '  Ana.Novak@Example.COM ',
      password: ' pass word ',
      confirm: ' pass word ',
    });
    expect(await screen.findByText('Registration Successful!')).toBeInTheDocument();
    expect(screen.getByText('Your account has been created successfully.')).toBeInTheDocument();
    expect(screen.getByText('Redirecting to login page...')).toBeInTheDocument();
    const post = requests.find((r) => r.method === 'POST');
    expect(JSON.parse(String(post?.body))).toEqual({
      email: 'ana.novak@example.com',
      name: 'Ana Novak',
      password: ' pass word ',
      role: 'STUDENT',
    });
    await waitFor(() => expect(screen.getByTestId('location')).toHaveTextContent('/login'), {
      timeout: 3000,
    });
  });

  it.each([
    [
      409,
      '{"error":"Email already in use"}',
      'Registration failed. Email might already be in use.',
    ],
    [
      400,
      '{"error":"Validation failed","details":[{"path":["name"],"message":"Name is required"}]}',
      'Registration failed. Name is required.',
    ],
    [
      403,
      '{"error":"Self-registration is turned off"}',
      'Registration failed. Self-registration is turned off.',
    ],
    [500, 'oops', 'Registration failed. Please try again.'],
  ])('a %i refusal shows the reason', async (status, body, message) => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    mockFetch({ ...SIGNED_OUT, 'POST /api/users': () => text(body, status) });
    renderPage(<RegisterPage />, '/register');
    await fill({ password: 'secret12', confirm: 'secret12' });
    expect(await screen.findByRole('alert')).toHaveTextContent(message);
    expect(screen.getByLabelText('Full Name')).toHaveValue('Ana Novak');
  });
  it('signs out a signed-in visitor with return URL /register', async () => {
    const assign = vi.fn();
    vi.stubGlobal('location', {
      ...window.location,
      href: 'http://localhost/register',
      reload: vi.fn(),
    });
    Object.defineProperty(window.location, 'href', {
      set: assign,
      get: () => 'http://localhost/register',
    });
    const { requests } = mockFetch({
      'GET /api/auth/session': () =>
        json({
          user: { id: 'u1', email: 'a@b.c', name: 'A', image: null, role: 'STUDENT' },
          expires: 'x',
        }),
      'GET /api/auth/csrf': () => json({ csrfToken: 'auth-tok' }),
      'POST /api/auth/signout': () => json({ url: 'http://localhost/register' }),
    });
    renderPage(<RegisterPage />, '/register');
    await waitFor(() => expect(assign).toHaveBeenCalledWith('http://localhost/register'));
    const signOut = requests.find((r) => r.url === '/api/auth/signout');
    const form = new URLSearchParams(String(signOut?.body));
    expect(form.get('callbackUrl')).toBe('/register');
    expect(form.get('csrfToken')).toBe('auth-tok');
  });
});
