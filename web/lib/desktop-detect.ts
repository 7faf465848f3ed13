/** Where the page runs: a plain browser, or the desktop shell's web view (which exposes `__DESKTOP__`). */

interface DesktopInternals {
  metadata?: { currentTarget?: string; target?: string };
}

declare global {
  interface Window {
    __DESKTOP__?: {
      invoke?: (command: string, args?: Record<string, unknown>) => Promise<unknown>;
    } & Record<string, unknown>;
    __DESKTOP_INTERNALS__?: DesktopInternals;
  }
}

const DESKTOP_API_ORIGIN = 'http://127.0.0.1:3000';

export function isServer(): boolean {
  return typeof window === 'undefined';
}

export function isDesktopApp(): boolean {
  if (isServer()) return false;
  return '__DESKTOP__' in window && window.__DESKTOP__ !== undefined;
}

export function shouldUseDesktopIPC(): boolean {
  return isDesktopApp() && import.meta.env.MODE !== 'test';
}

/** Inside the shell API calls go to the local server; in a browser they stay relative to the page. */
export function getApiUrl(path: string): string {
  return isDesktopApp() ? `${DESKTOP_API_ORIGIN}${path}` : path;
}

export function isDevelopment(): boolean {
  return import.meta.env.MODE === 'development';
}

export type EnvironmentType = 'server' | 'desktop-app' | 'web-browser';

export function getEnvironmentType(): EnvironmentType {
  if (isServer()) return 'server';
  return isDesktopApp() ? 'desktop-app' : 'web-browser';
}

function desktopPlatform(): string {
  const metadata = window.__DESKTOP_INTERNALS__?.metadata;
  return metadata?.currentTarget ?? metadata?.target ?? 'unknown';
}

export function logEnvironmentInfo(): void {
  if (isServer()) return;
  const desktop = isDesktopApp();
  console.log('🌍 Environment Info:', {
    type: getEnvironmentType(),
    isDesktop: desktop,
    isDevelopment: isDevelopment(),
    platform: desktop ? desktopPlatform() : 'web',
  });
}
