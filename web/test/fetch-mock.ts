import { vi } from 'vitest';

export interface RecordedRequest {
  method: string;
  url: string;
  headers: Headers;
  body: BodyInit | null | undefined;
}

type Handler = (request: RecordedRequest) => Response | Promise<Response>;

export const json = (body: unknown, status = 200) =>
  new Response(JSON.stringify(body), { status, headers: { 'Content-Type': 'application/json' } });

export const text = (body: string, status: number) => new Response(body, { status });

/**
 * Replaces fetch with a table of "METHOD path" handlers (path with its query string).
 * Unknown requests answer 404; every request is recorded in order.
 */
export function mockFetch(routes: Record<string, Handler>) {
  const requests: RecordedRequest[] = [];
  const fetchMock = vi.fn(async (input: RequestInfo | URL, init: RequestInit = {}) => {
    const url = typeof input === 'string' ? input : input instanceof URL ? input.href : input.url;
    const request: RecordedRequest = {
      method: (init.method ?? 'GET').toUpperCase(),
      url,
      headers: new Headers(init.headers),
      body: init.body,
    };
    requests.push(request);
    const handler = routes[`${request.method} ${url}`];
    return handler ? handler(request) : text('not found', 404);
  });
  vi.stubGlobal('fetch', fetchMock);
  return { requests, fetchMock, paths: () => requests.map((r) => `${r.method} ${r.url}`) };
}
