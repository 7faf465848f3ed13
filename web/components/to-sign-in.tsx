import { Navigate, useLocation } from 'react-router';
import { signInPath } from '@/lib/return-path';

/** Sends a visitor without a session to sign-in, which brings them back to this page afterwards. */
export function ToSignIn() {
  const { pathname, search } = useLocation();
  return <Navigate to={signInPath(`${pathname}${search}`)} replace />;
}
