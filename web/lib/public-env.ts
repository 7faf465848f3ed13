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
  /** The Ollama server pages call for model lists and pulls: by default the server's same-origin
   * proxy, the only address the pages' security policy lets them reach. */
  ollamaBaseUrl: import.meta.env.PUBLIC_OLLAMA_BASE_URL || '/api/ai/ollama',
} as const;
