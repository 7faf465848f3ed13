/** Public settings, fixed when the client is built (PUBLIC_* variables of the build environment). */

function flag(value: string | undefined, fallback: boolean): boolean {
  if (value === undefined || value === '') return fallback;
  return value === 'true' || value === '1';
}

export const publicEnv = {
  socketUrl: import.meta.env.PUBLIC_SOCKET_URL ?? '',
  baseUrl: import.meta.env.PUBLIC_BASE_URL ?? '',
  selfRegistration: flag(import.meta.env.PUBLIC_SELF_REGISTRATION, true),
  emailVerification: flag(import.meta.env.PUBLIC_EMAIL_VERIFICATION, false),
  /** The Ollama server pages call for model lists and pulls; hosted sites point it at the
   * server's same-origin proxy "/api/ai/ollama". */
  ollamaBaseUrl: import.meta.env.PUBLIC_OLLAMA_BASE_URL || 'http://127.0.0.1:11434',
} as const;
