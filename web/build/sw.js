// Service worker of the portal (the build writes dist/sw.js from this file, putting the list of the
// build's files in place of the SHELL marker below). It precaches the app shell, the page and every file
// the build made, so the portal opens without a network. API answers are never cached here (the
// page keeps the data it last saw itself); pages are network-first with the cached shell as the
// fallback; hashed assets are cache-first (their names change with their content).
const SHELL = self.__SHELL__;
const SHELL_CACHE = `tavrel-shell-${SHELL.version}`;
const SHELL_PAGE = '/index.html';

self.addEventListener('install', (event) => {
  event.waitUntil(
    (async () => {
      const cache = await caches.open(SHELL_CACHE);
      await cache.put(SHELL_PAGE, await fetch(SHELL_PAGE, { cache: 'no-cache' }));
      await cache.addAll(SHELL.files);
      await self.skipWaiting();
    })(),
  );
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    (async () => {
      for (const name of await caches.keys()) {
        if (name.startsWith('tavrel-') && name !== SHELL_CACHE) await caches.delete(name);
      }
      await self.clients.claim();
    })(),
  );
});

// Every page answer is the same app shell: a fresh one replaces the cached copy, so the offline
// fallback follows the latest build.
async function fromNetworkElseShell(request) {
  const cache = await caches.open(SHELL_CACHE);
  try {
    const response = await fetch(request);
    const type = response.headers.get('content-type') ?? '';
    if (response.ok && type.includes('text/html')) await cache.put(SHELL_PAGE, response.clone());
    return response;
  } catch (error) {
    const shell = await cache.match(SHELL_PAGE);
    if (shell) return shell;
    throw error;
  }
}

async function fromCacheElseNetwork(request) {
  const cache = await caches.open(SHELL_CACHE);
  const cached = await cache.match(request);
  if (cached) return cached;
  const response = await fetch(request);
  if (response.ok) await cache.put(request, response.clone());
  return response;
}

self.addEventListener('fetch', (event) => {
  const { request } = event;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  if (url.origin !== self.location.origin || url.pathname.startsWith('/api/')) return;
  if (request.mode === 'navigate') {
    event.respondWith(fromNetworkElseShell(request));
  } else if (url.pathname.startsWith('/assets/') || SHELL.files.includes(url.pathname)) {
    event.respondWith(fromCacheElseNetwork(request));
  }
});
