/** The conference service's embedding script: loaded once per page, and what the pages use of it. */
export interface ConferenceApi {
  addListener(
    event: string,
    listener: (payload?: { id?: string; muted?: boolean; isOpen?: boolean }) => void,
  ): void;
  executeCommand(command: string, ...args: unknown[]): void;
  dispose(): void;
}

export interface ConferenceOptions {
  roomName: string;
  parentNode: HTMLElement;
  width: string;
  height: string;
  jwt?: string;
  userInfo?: { displayName?: string; email?: string };
}

type ConferenceApiConstructor = new (domain: string, options: ConferenceOptions) => ConferenceApi;

declare global {
  interface Window {
    JitsiMeetExternalAPI?: ConferenceApiConstructor;
  }
}

let pending: Promise<ConferenceApiConstructor> | null = null;

/** The script's constructor, adding the script to the page only when it is not there yet. */
export function loadConferenceScript(origin: string): Promise<ConferenceApiConstructor> {
  if (window.JitsiMeetExternalAPI) return Promise.resolve(window.JitsiMeetExternalAPI);
  if (pending) return pending;
  const src = `${origin}/external_api.js`;
  pending = new Promise<ConferenceApiConstructor>((resolve, reject) => {
    const script = document.createElement('script');
    script.src = src;
    script.async = true;
    script.onload = () => {
      if (window.JitsiMeetExternalAPI) resolve(window.JitsiMeetExternalAPI);
      else reject(new Error(`Script load error: ${src}`));
    };
    script.onerror = () => {
      script.remove();
      reject(new Error(`Script load error: ${src}`));
    };
    document.head.appendChild(script);
  }).finally(() => {
    pending = null;
  });
  return pending;
}

/** A room name the conference accepts: letters, digits, "-" and "_", at most 128. */
export function isMeetingId(text: string) {
  return /^[A-Za-z0-9_-]{1,128}$/.test(text);
}
