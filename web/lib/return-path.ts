/**
 * Where sign-in sends the user back to: a page that lost its session passes its own address along
 * (`/login?next=…`), so the user returns to it, and to what they had typed there (kept as drafts).
 * Only a path of this site is followed; anything else goes to the dashboard.
 */

const SIGN_IN = '/login';

/** The sign-in page, told to come back to `path` (a pathname with its query). */
export function signInPath(path: string): string {
  if (!path || path === '/' || path.startsWith(SIGN_IN)) return SIGN_IN;
  return `${SIGN_IN}?${new URLSearchParams({ next: path })}`;
}

/** `next` when it is a path of this site other than sign-in itself; null otherwise. */
export function safeReturnPath(
  next: string | null,
  origin = window.location.origin,
): string | null {
  // A second slash or a backslash after the first would leave the site (//host, /\host).
  if (!next || !next.startsWith('/') || /^\/[/\\]/.test(next)) return null;
  let url: URL;
  try {
    url = new URL(next, origin);
  } catch {
    return null;
  }
  if (url.origin !== origin || url.pathname.startsWith(SIGN_IN)) return null;
  return `${url.pathname}${url.search}${url.hash}`;
}
