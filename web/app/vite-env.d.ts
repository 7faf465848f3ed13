/// <reference types="vite/client" />

interface ImportMetaEnv {
  readonly PUBLIC_SOCKET_URL?: string;
  readonly PUBLIC_BASE_URL?: string;
  readonly PUBLIC_SELF_REGISTRATION?: string;
  readonly PUBLIC_EMAIL_VERIFICATION?: string;
  readonly PUBLIC_OLLAMA_BASE_URL?: string;
}

interface ImportMeta {
  readonly env: ImportMetaEnv;
}

/** This build's identity (see build/build-id.ts). */
declare const __BUILD_ID__: string;
