/** The service worker that keeps the app shell, so a page reloaded without a network still opens. */

let registration: Promise<ServiceWorkerRegistration> | null = null;

/**
 * Registers `/sw.js` once per page load (later calls share the first answer). Rejects when the
 * browser has no service workers (an insecure origin, or a web view without them).
 */
export function registerServiceWorker(): Promise<ServiceWorkerRegistration> {
  if (!('serviceWorker' in navigator)) {
    return Promise.reject(new Error('Service workers are not available here'));
  }
  registration ??= navigator.serviceWorker.register('/sw.js');
  return registration;
}
