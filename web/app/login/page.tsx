import { type FormEvent, useState } from 'react';
import { useNavigate, useSearchParams } from 'react-router';
import { AuthSwitch, SubmitButton } from '@/components/auth/auth-form';
import { AuthLayout } from '@/components/auth/auth-layout';
import { FormError } from '@/components/auth/form-error';
import { PasswordInput } from '@/components/auth/password-input';
import { Card, CardContent, CardDescription, CardHeader, CardTitle } from '@/components/ui/card';
import { FormField } from '@/components/ui/form-field';
import { Input } from '@/components/ui/input';
import { signIn } from '@/lib/auth-client';
import { safeReturnPath } from '@/lib/return-path';

// Gives the browser time to store the session cookie before the dashboard reads it.
const COOKIE_SETTLE_MS = 100;
/** The failure code of a right password on a teacher account an administrator has not approved yet. */
const AWAITING_APPROVAL = 'awaiting_approval';

/** The refusal of a sign-in that came too soon after failed ones (or too many at once from here). */
function tooManyAttempts(retryAfter: number | null): string {
  if (retryAfter === null) return 'Too many sign-in attempts. Please wait a moment and try again.';
  const wait = retryAfter < 120 ? `${retryAfter} seconds` : `${Math.ceil(retryAfter / 60)} minutes`;
  return `Too many failed sign-in attempts. Please try again in ${wait}.`;
}

export default function LoginPage() {
  const navigate = useNavigate();
  // A page whose session ended sent the user here; they go back to it (and its drafts) afterwards.
  const [params] = useSearchParams();
  const returnTo = safeReturnPath(params.get('next'));
  const [email, setEmail] = useState('');
  const [password, setPassword] = useState('');
  const [error, setError] = useState('');
  const [loading, setLoading] = useState(false);

  const handleSubmit = async (event: FormEvent<HTMLFormElement>) => {
    event.preventDefault();
    setLoading(true);
    setError('');
    try {
      const result = await signIn('credentials', { email, password });
      if (result.status === 429) {
        setError(tooManyAttempts(result.retryAfter));
      } else if (result.error) {
        setError(
          result.code === AWAITING_APPROVAL
            ? 'Your teacher account is waiting for an administrator to approve it. You can sign in once it is approved.'
            : 'Invalid email or password. Please try again.',
        );
      } else if (result.ok) {
        await new Promise((resolve) => setTimeout(resolve, COOKIE_SETTLE_MS));
        void navigate(returnTo ?? '/dashboard');
      } else {
        setError('An unexpected error occurred. Please try again.');
      }
    } catch (caught) {
      console.error('Sign-in failed:', caught);
      setError('An error occurred. Please try again.');
    } finally {
      setLoading(false);
    }
  };

  return (
    <AuthLayout heading="Tavrel" subtitle="Welcome back! Please sign in to your account.">
      <Card className="border-0 shadow-xl">
        <CardHeader className="text-center">
          <CardTitle className="text-2xl">Sign In</CardTitle>
          <CardDescription>
            Enter your credentials to access your learning dashboard
          </CardDescription>
        </CardHeader>
        <CardContent>
          {returnTo && (
            <p
              role="status"
              className="mb-4 rounded-md border border-amber-300 bg-amber-50 p-3 text-sm text-amber-900 dark:border-amber-800 dark:bg-amber-950/40 dark:text-amber-200"
              data-testid="session-ended"
            >
              Your session has ended. Sign in again to return to the page you were on; text you were
              typing there is kept.
            </p>
          )}
          <form onSubmit={handleSubmit} className="space-y-5">
            <FormField id="email" label="Email Address">
              <Input
                type="email"
                autoComplete="email"
                placeholder="Enter your email"
                value={email}
                onChange={(event) => setEmail(event.target.value)}
                required
                disabled={loading}
              />
            </FormField>
            <FormField id="password" label="Password">
              <PasswordInput
                autoComplete="current-password"
                placeholder="Enter your password"
                value={password}
                onChange={(event) => setPassword(event.target.value)}
                required
                disabled={loading}
              />
            </FormField>
            <FormError message={error} />
            <SubmitButton busy={loading} idleText="Sign In" busyText="Signing in..." />
          </form>
          <AuthSwitch question="Don't have an account?" linkText="Create one here" to="/register" />
        </CardContent>
      </Card>
    </AuthLayout>
  );
}
