/**
 * Work that would be lost by leaving a section (a running focus session, a test in progress) asks
 * before the student leaves it: the dashboard asks the guards before it switches sections, and the
 * browser asks before the page unloads.
 */
import { useEffect } from 'react';

const activeGuards = new Map<symbol, string>();

/** True when nothing guards the current section, or the student confirmed leaving it. */
export function confirmLeave(confirm: (message: string) => boolean = window.confirm.bind(window)) {
  const [message] = activeGuards.values();
  return message === undefined || confirm(message);
}

export function useLeaveGuard(active: boolean, message: string) {
  useEffect(() => {
    if (!active) return;
    const key = Symbol('leave-guard');
    activeGuards.set(key, message);
    const onUnload = (event: BeforeUnloadEvent) => event.preventDefault();
    window.addEventListener('beforeunload', onUnload);
    return () => {
      activeGuards.delete(key);
      window.removeEventListener('beforeunload', onUnload);
    };
  }, [active, message]);
}
