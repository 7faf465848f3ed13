import { afterEach, describe, expect, it, vi } from 'vitest';
import {
  getApiUrl,
  getEnvironmentType,
  isDesktopApp,
  isServer,
  logEnvironmentInfo,
  shouldUseDesktopIPC,
} from '@/lib/desktop-detect';

afterEach(() => {
  delete window.__DESKTOP__;
  delete window.__DESKTOP_INTERNALS__;
});

describe('in a browser', () => {
  it('keeps API paths relative and reports a web browser', () => {
    expect(isServer()).toBe(false);
    expect(isDesktopApp()).toBe(false);
    expect(getApiUrl('/api/ai/chat')).toBe('/api/ai/chat');
    expect(getEnvironmentType()).toBe('web-browser');
  });
});

describe('inside the desktop shell', () => {
  it('detects the shell only by __DESKTOP__ and sends API calls to the local server', () => {
    window.__DESKTOP__ = {};
    expect(isDesktopApp()).toBe(true);
    expect(getApiUrl('/api/ai/chat')).toBe('http://127.0.0.1:3000/api/ai/chat');
    expect(getEnvironmentType()).toBe('desktop-app');
  });

  it('never uses the shell bridge in test mode', () => {
    window.__DESKTOP__ = {};
    expect(shouldUseDesktopIPC()).toBe(false);
  });

  it('logs the target triple, or "unknown" without metadata', () => {
    const log = vi.spyOn(console, 'log').mockImplementation(() => undefined);
    window.__DESKTOP__ = {};
    logEnvironmentInfo();
    window.__DESKTOP_INTERNALS__ = { metadata: { currentTarget: 'x86_64-unknown-linux-gnu' } };
    logEnvironmentInfo();
    expect(log.mock.calls.map((call) => (call[1] as { platform: string }).platform)).toEqual([
      'unknown',
      'x86_64-unknown-linux-gnu',
    ]);
    expect(log.mock.calls[0]?.[0]).toBe('🌍 Environment Info:');
  });
});
