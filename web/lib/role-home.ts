import type { Session } from '@/lib/auth-client';

/**
 * Each role's own first screen, and the console line that says why a visitor goes there. Signed-in
 * visitors land here after sign-in, at "/" and on another role's page.
 */
export function dashboardTarget(session: Session | null): { path: string; message: string } {
  if (!session) return { path: '/login', message: 'No session, redirecting to login' };
  switch (session.user.role) {
    case 'STUDENT':
      return { path: '/dashboard/student', message: 'Redirecting to student dashboard' };
    case 'TEACHER':
      return { path: '/dashboard/teacher', message: 'Redirecting to teacher dashboard' };
    case 'PARENT':
      return { path: '/parent-portal', message: 'Redirecting to parent portal' };
    case 'ADMIN':
      return { path: '/admin', message: 'Redirecting to administration' };
    default:
      return {
        path: '/dashboard/student',
        message: 'Unknown role, redirecting to student dashboard',
      };
  }
}
