/** Request helpers shared by the client data hooks. */
import { HttpError } from '@/lib/http-error';
import { getCSRFToken } from '@/lib/utils';

/** How a failed write builds its error: the hook's own text, or the server's `error` text first. */
export type ErrorRule =
  | { kind: 'fixed'; text: string }
  // A body that is not JSON makes the hook fail with the parse error.
  | { kind: 'server-first'; text: string }
  // A body that is not JSON counts as an empty object.
  | { kind: 'server-first-tolerant'; text: string };

export const fixed = (text: string): ErrorRule => ({ kind: 'fixed', text });
export const serverFirst = (text: string): ErrorRule => ({ kind: 'server-first', text });
export const serverFirstTolerant = (text: string): ErrorRule => ({
  kind: 'server-first-tolerant',
  text,
});

async function failureError(response: Response, rule: ErrorRule): Promise<Error> {
  if (rule.kind === 'fixed') return new HttpError(rule.text, response.status);
  let body: unknown;
  if (rule.kind === 'server-first') {
    body = await response.json();
  } else {
    body = await response.json().catch(() => ({}));
  }
  const serverText = (body as { error?: unknown } | null)?.error;
  return new HttpError(
    typeof serverText === 'string' && serverText ? serverText : rule.text,
    response.status,
  );
}

/** Adds `name=value` to the path only when the value is non-empty; `encode` URL-encodes it. */
export function withQuery(path: string, name: string, value: string | undefined, encode = false) {
  if (!value) return path;
  return `${path}?${name}=${encode ? encodeURIComponent(value) : value}`;
}

/** GET with the page's cookies; a non-2xx status fails with `errorText`. */
export async function getJson<T>(path: string, errorText: string): Promise<T> {
  const response = await fetch(path, { credentials: 'include' });
  if (!response.ok) throw new HttpError(errorText, response.status);
  return (await response.json()) as T;
}

// A list answered in windows names the next window's start in this header; none on the last window.
const NEXT_CURSOR = 'X-Next-Cursor';
// Far more windows than any list the server keeps holds (a full canvas is 50): a guard, never a cut.
const MAX_WINDOWS = 1000;

/**
 * GETs every window of a list the server answers in windows and joins their rows in order; `rows` picks
 * the rows out of one answer. Any failed window fails the whole read with `errorText`.
 */
export async function getAllPages<T, A = T[]>(
  path: string,
  errorText: string,
  rows: (answer: A) => T[] = (answer) => answer as unknown as T[],
): Promise<T[]> {
  const out: T[] = [];
  let cursor: string | null = null;
  const seen = new Set<string>();
  for (let window = 0; window < MAX_WINDOWS; window++) {
    const url: string = cursor
      ? `${path}${path.includes('?') ? '&' : '?'}cursor=${encodeURIComponent(cursor)}`
      : path;
    const response = await fetch(url, { credentials: 'include' });
    if (!response.ok) throw new HttpError(errorText, response.status);
    out.push(...rows((await response.json()) as A));
    cursor = response.headers.get(NEXT_CURSOR);
    if (!cursor || seen.has(cursor)) break;
    seen.add(cursor);
  }
  return out;
}

type Body = object | FormData | undefined;

interface SendOptions {
  method: 'POST' | 'PUT' | 'PATCH' | 'DELETE';
  body?: Body;
  csrf?: boolean;
  /** Extra request headers (an action's `Idempotency-Key`). */
  headers?: Record<string, string>;
  error: ErrorRule;
}

/**
 * Sends one write. Plain objects go as JSON; a multipart form goes as it is, so the browser sets
 * the boundary. With `csrf` a fresh token is fetched first and a failed fetch stops the write.
 */
export async function send<T>(
  path: string,
  { method, body, csrf, headers: extra, error }: SendOptions,
): Promise<T> {
  const headers: Record<string, string> = { ...extra };
  if (csrf) headers['x-csrf-token'] = await getCSRFToken();
  let payload: BodyInit | undefined;
  if (body instanceof FormData) {
    payload = body;
  } else if (body !== undefined) {
    headers['Content-Type'] = 'application/json';
    payload = JSON.stringify(body);
  }
  const response = await fetch(path, { method, headers, body: payload, credentials: 'include' });
  if (!response.ok) throw await failureError(response, error);
  return (await response.json()) as T;
}
