export type RegistrationRole = 'STUDENT' | 'TEACHER';

export interface RegistrationForm {
  email: string;
  name: string;
  password: string;
  role: string;
}

const MIN_PASSWORD_LENGTH = 6;

/** The first problem with the passwords, checked in the order the page reports them. */
export function validateRegistration(password: string, confirmPassword: string): string | null {
  if (password !== confirmPassword) return 'Passwords do not match';
  if (password.length < MIN_PASSWORD_LENGTH) return 'Password must be at least 6 characters long';
  return null;
}

/** The body sent to /api/users: e-mail trimmed and lower-cased, name trimmed. */
export function toRegistrationBody(form: RegistrationForm): RegistrationForm {
  return {
    email: form.email.trim().toLowerCase(),
    name: form.name.trim(),
    password: form.password,
    role: form.role,
  };
}

const IN_USE = 'Registration failed. Email might already be in use.';

/**
 * What the page says when the server refuses: a taken address keeps the familiar message, any other
 * refusal gives the server's own reason (the validation problems, or the error text).
 */
export function registrationFailure(status: number, body: unknown): string {
  if (status === 409) return IN_USE;
  const answer = (body ?? {}) as { error?: unknown; details?: { message?: unknown }[] };
  const details = Array.isArray(answer.details)
    ? answer.details.map((d) => d?.message).filter((m): m is string => typeof m === 'string')
    : [];
  if (details.length > 0) return `Registration failed. ${details.join('. ')}.`;
  if (typeof answer.error === 'string' && answer.error)
    return `Registration failed. ${answer.error}.`;
  return 'Registration failed. Please try again.';
}
