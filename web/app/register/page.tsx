import { CheckCircle2 } from 'lucide-react';
import { type ComponentProps, type FormEvent, lazy, Suspense, useEffect, useState } from 'react';
import { useNavigate } from 'react-router';
import {
  registrationFailure,
  validateRegistration,
  toRegistrationBody,
  type RegistrationForm,
} from '@/app/register/registration';
import { AuthSwitch, SubmitButton } from '@/components/auth/auth-form';
import { AuthLayout } from '@/components/auth/auth-layout';
import { FormError } from '@/components/auth/form-error';
import { PasswordInput } from '@/components/auth/password-input';
import { useSession } from '@/components/session-provider';
import { Card, CardContent, CardDescription, CardHeader, CardTitle } from '@/components/ui/card';
import { FormField } from '@/components/ui/form-field';
import { Input } from '@/components/ui/input';
import { Spinner } from '@/components/ui/spinner';
import { useRegisterUser } from '@/hooks/useStudents';
import { signOut } from '@/lib/auth-client';

// The role dropdown loads just after the page: the page's first download stays within its budget.
const SelectControl = lazy(() =>
  import('@/components/ui/select-field').then((module) => ({ default: module.SelectControl })),
);

/** The role chooser; until the dropdown has loaded, a box of its size holds its place. */
function RoleControl(props: ComponentProps<typeof SelectControl>) {
  return (
    <Suspense fallback={<div aria-hidden="true" className="h-10 w-full rounded-md border" />}>
      <SelectControl {...props} />
    </Suspense>
  );
}

const REDIRECT_AFTER_SUCCESS_MS = 2000;
/** The roles one may register for; the others are given by an administrator. */
const ROLE_CHOICES = [
  { value: 'STUDENT', label: 'Student' },
  { value: 'TEACHER', label: 'Teacher' },
];

export default function RegisterPage() {
  const navigate = useNavigate();
  const { data: session } = useSession();
  const [form, setForm] = useState<RegistrationForm>({
    email: '',
    name: '',
    password: '',
    role: 'STUDENT',
  });
  const [confirmPassword, setConfirmPassword] = useState('');
  const [error, setError] = useState('');
  const [sending, setSending] = useState(false);
  const [success, setSuccess] = useState<'created' | 'awaiting-approval' | null>(null);
  const registration = useRegisterUser();

  // The page is always used signed out.
  useEffect(() => {
    if (!session) return;
    signOut({ callbackUrl: '/register' }).catch((caught: unknown) =>
      console.error('Sign-out before registration failed:', caught),
    );
  }, [session]);

  useEffect(() => {
    // A teacher account can't sign in yet: the page stays to say so.
    if (success !== 'created') return;
    const timer = window.setTimeout(() => void navigate('/login'), REDIRECT_AFTER_SUCCESS_MS);
    return () => window.clearTimeout(timer);
  }, [success, navigate]);

  const update = (field: keyof RegistrationForm) => (value: string) =>
    setForm((current) => ({ ...current, [field]: value }));

  const handleSubmit = async (event: FormEvent<HTMLFormElement>) => {
    event.preventDefault();
    setError('');
    const problem = validateRegistration(form.password, confirmPassword);
    if (problem) {
      setError(problem);
      return;
    }
    setSending(true);
    try {
      const response = await registration.mutateAsync(toRegistrationBody(form));
      if (!response.ok) {
        const body: unknown = await response.json().catch(() => null);
        console.error('Registration failed:', response.status, body);
        setError(registrationFailure(response.status, body));
        return;
      }
      const answer = (await response.json().catch(() => null)) as {
        awaitingApproval?: boolean;
      } | null;
      setSuccess(answer?.awaitingApproval ? 'awaiting-approval' : 'created');
    } catch (caught) {
      console.error('Registration failed:', caught);
      setError('Registration failed. Please try again.');
    } finally {
      setSending(false);
    }
  };

  if (success) {
    return (
      <AuthLayout
        heading="Join Tavrel"
        subtitle="Create your account and start your learning journey."
      >
        <Card className="border-0 shadow-xl">
          <CardContent className="flex flex-col items-center gap-3 py-6 text-center" role="status">
            <CheckCircle2 aria-hidden="true" className="size-14 text-green-600" />
            <h2 className="text-2xl font-semibold">Registration Successful!</h2>
            {success === 'awaiting-approval' ? (
              <>
                <p className="text-muted-foreground">
                  Your teacher account has been requested. An administrator checks every teacher
                  account; you can sign in once yours is approved.
                </p>
                <AuthSwitch question="Approved already?" linkText="Sign in here" to="/login" />
              </>
            ) : (
              <>
                <p className="text-muted-foreground">Your account has been created successfully.</p>
                <p className="flex items-center gap-2 text-sm text-muted-foreground">
                  <Spinner />
                  Redirecting to login page...
                </p>
              </>
            )}
          </CardContent>
        </Card>
      </AuthLayout>
    );
  }

  return (
    <AuthLayout
      heading="Join Tavrel"
      subtitle="Create your account and start your learning journey."
    >
      <Card className="border-0 shadow-xl">
        <CardHeader className="text-center">
          <CardTitle className="text-2xl">Create Account</CardTitle>
          <CardDescription>Fill in your details to get started</CardDescription>
        </CardHeader>
        <CardContent>
          <form onSubmit={handleSubmit} className="space-y-4">
            <FormField id="name" label="Full Name">
              <Input
                autoComplete="name"
                placeholder="Enter your full name"
                value={form.name}
                onChange={(event) => update('name')(event.target.value)}
                required
                disabled={sending}
              />
            </FormField>
            <FormField id="email" label="Email Address">
              <Input
                type="email"
                autoComplete="email"
                placeholder="Enter your email"
                value={form.email}
                onChange={(event) => update('email')(event.target.value)}
                required
                disabled={sending}
              />
            </FormField>
            <FormField
              id="role"
              label="I am a"
              hint={
                form.role === 'TEACHER'
                  ? 'Teacher accounts are approved by an administrator before their first sign-in.'
                  : undefined
              }
            >
              <RoleControl
                value={form.role}
                onChange={update('role')}
                disabled={sending}
                options={ROLE_CHOICES}
              />
            </FormField>
            <FormField id="password" label="Password">
              <PasswordInput
                autoComplete="new-password"
                placeholder="Create a password"
                value={form.password}
                onChange={(event) => update('password')(event.target.value)}
                required
                disabled={sending}
              />
            </FormField>
            <FormField id="confirmPassword" label="Confirm Password">
              <PasswordInput
                autoComplete="new-password"
                placeholder="Confirm your password"
                value={confirmPassword}
                onChange={(event) => setConfirmPassword(event.target.value)}
                required
                disabled={sending}
              />
            </FormField>
            <FormError message={error} />
            <SubmitButton busy={sending} idleText="Create Account" busyText="Creating account..." />
          </form>
          <AuthSwitch question="Already have an account?" linkText="Sign in here" to="/login" />
        </CardContent>
      </Card>
    </AuthLayout>
  );
}
