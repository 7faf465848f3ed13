/** Page-side calls to the authentication endpoints under /api/auth/. */
import { forgetSession } from '@/lib/offline-session';
import { releaseUserStores } from '@/lib/user-stores';

export type Role = 'STUDENT' | 'TEACHER' | 'PARENT' | 'ADMIN';

export interface SessionUser {
  id: string;
  email: string;
  name: string | null;
  image: string | null;
  role: Role;
}

export interface Session {
  user: SessionUser;
  expires: string;
}

export interface SignInResult {
  error: string | null;
  /** Why the sign-in failed (`credentials`, `awaiting_approval`, ...), from the answer URL's `code`. */
  code?: string | null;
  ok: boolean;
  status: number;
  url: string | null;
  /** Seconds to wait before trying again, when the server asked for a pause (429). */
  retryAfter: number | null;
}

type Listener = () => void;
const listeners = new Set<Listener>();

/** Lets the session provider re-read the session after a sign-in or sign-out. */
export function onAuthChange(listener: Listener): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

function notifyAuthChange() {
  for (const listener of listeners) listener();
}

// Ask for a JSON answer ({url}) instead of a redirect.
const JSON_ANSWER_HEADERS = {
  'Content-Type': 'application/x-www-form-urlencoded',
  'X-Auth-Return-Redirect': '1',
};

export async function getSession(): Promise<Session | null> {
  const response = await fetch('/api/auth/session', { credentials: 'include' });
  if (!response.ok) throw new Error(`Session request failed with status ${response.status}`);
  const body = (await response.json()) as Partial<Session> | null;
  return body && body.user ? (body as Session) : null;
}

export async function getAuthCsrfToken(): Promise<string> {
  const response = await fetch('/api/auth/csrf', { credentials: 'include' });
  if (!response.ok) throw new Error(`CSRF request failed with status ${response.status}`);
  const body = (await response.json()) as { csrfToken?: string };
  if (!body.csrfToken) throw new Error('CSRF answer without a token');
  return body.csrfToken;
}

async function readUrl(response: Response): Promise<string | null> {
  try {
    const body = (await response.json()) as { url?: unknown };
    return typeof body.url === 'string' ? body.url : null;
  } catch {
    return null;
  }
}

/** Signs in with e-mail and password; never navigates, the caller decides where to go. */
export async function signIn(
  provider: 'credentials',
  credentials: { email: string; password: string; callbackUrl?: string },
): Promise<SignInResult> {
  const csrfToken = await getAuthCsrfToken();
  const body = new URLSearchParams({
    email: credentials.email, // as typed: the server reads it as registration stored it
    password: credentials.password,
    csrfToken,
    callbackUrl: credentials.callbackUrl ?? window.location.href,
    json: 'true',
  });
  const response = await fetch(`/api/auth/callback/${provider}`, {
    method: 'POST',
    headers: JSON_ANSWER_HEADERS,
    body,
    credentials: 'include',
    redirect: 'manual',
  });
  const url = await readUrl(response);
  const params = url ? new URL(url, window.location.origin).searchParams : null;
  const error = params?.get('error') ?? null;
  if (response.ok && !error) notifyAuthChange();
  const retry = Number.parseInt(response.headers.get('Retry-After') ?? '', 10);
  return {
    error,
    code: error ? (params?.get('code') ?? null) : null,
    ok: response.ok,
    status: response.status,
    url: error ? null : url,
    retryAfter: response.status === 429 && Number.isFinite(retry) && retry > 0 ? retry : null,
  };
}

interface SignOutOptions {
  callbackUrl?: string;
  redirect?: boolean;
}

/** Ends this session (other devices stay signed in); by default then sends the browser to `callbackUrl`. */
export function signOut(options: SignOutOptions = {}): Promise<{ url: string }> {
  return endSessions('/api/auth/signout', options);
}

/** Ends every session of the account, on every device, this one included. */
export function signOutEverywhere(options: SignOutOptions = {}): Promise<{ url: string }> {
  return endSessions('/api/auth/signout/everywhere', options);
}

async function endSessions(path: string, options: SignOutOptions): Promise<{ url: string }> {
  const callbackUrl = options.callbackUrl ?? window.location.href;
  const csrfToken = await getAuthCsrfToken();
  const response = await fetch(path, {
    method: 'POST',
    headers: JSON_ANSWER_HEADERS,
    body: new URLSearchParams({ csrfToken, callbackUrl, json: 'true' }),
    credentials: 'include',
    redirect: 'manual',
  });
  if (!response.ok) throw new Error(`Sign-out failed with status ${response.status}`);
  const url = (await readUrl(response)) ?? callbackUrl;
  releaseUserStores();
  forgetSession();
  notifyAuthChange();
  if (options.redirect !== false) {
    window.location.href = url;
    // A URL that only differs by its fragment does not reload by itself.
    if (url.includes('#')) window.location.reload();
  }
  return { url };
}
