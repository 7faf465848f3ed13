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
