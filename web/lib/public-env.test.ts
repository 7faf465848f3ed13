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
    vi.stubEnv('PUBLIC_OLLAMA_BASE_URL', '');
    expect(await load()).toMatchObject({
      selfRegistration: true,
      emailVerification: false,
      ollamaBaseUrl: '/api/ai/ollama',
    });
  });

  it('reads the build-time settings', async () => {
    vi.stubEnv('PUBLIC_SOCKET_URL', 'http://127.0.0.1:3001');
    vi.stubEnv('PUBLIC_BASE_URL', 'https://portal.example');
    vi.stubEnv('PUBLIC_SELF_REGISTRATION', 'false');
    vi.stubEnv('PUBLIC_EMAIL_VERIFICATION', 'true');
    vi.stubEnv('PUBLIC_OLLAMA_BASE_URL', 'http://127.0.0.1:11434');
    expect(await load()).toEqual({
      socketUrl: 'http://127.0.0.1:3001',
      baseUrl: 'https://portal.example',
      selfRegistration: false,
      emailVerification: true,
      ollamaBaseUrl: 'http://127.0.0.1:11434',
    });
  });
});
