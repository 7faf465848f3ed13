import { afterEach, describe, expect, it, vi } from 'vitest';

afterEach(() => {
  vi.unstubAllEnvs();
  vi.resetModules();
});

async function load() {
  return (await import('@/lib/public-env')).publicEnv;
}

describe('publicEnv', () => {
  it('defaults to open registration without e-mail verification', async () => {
    vi.stubEnv('PUBLIC_SELF_REGISTRATION', '');
    vi.stubEnv('PUBLIC_EMAIL_VERIFICATION', '');
    expect(await load()).toMatchObject({ selfRegistration: true, emailVerification: false });
  });

  it('reads the build-time settings', async () => {
    vi.stubEnv('PUBLIC_SOCKET_URL', 'http://127.0.0.1:3001');
    vi.stubEnv('PUBLIC_BASE_URL', 'https://portal.example');
    vi.stubEnv('PUBLIC_SELF_REGISTRATION', 'false');
    vi.stubEnv('PUBLIC_EMAIL_VERIFICATION', 'true');
    expect(await load()).toEqual({
      socketUrl: 'http://127.0.0.1:3001',
      baseUrl: 'https://portal.example',
      selfRegistration: false,
      emailVerification: true,
    });
  });
});
