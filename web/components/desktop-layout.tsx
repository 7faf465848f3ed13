import { type ReactNode, useEffect, useState } from 'react';
import { cn } from '@/lib/utils';

const BADGE_CHECKING = 'Checking...';

function badgeColour(status: string): string {
  if (status.includes('✅')) return 'bg-green-600 text-white';
  if (status.includes('❌')) return 'bg-red-600 text-white';
  return 'bg-blue-600 text-white';
}

/** Checks once whether the shell answers the AI availability command; only the badge shows the outcome. */
async function checkDesktopStatus(): Promise<string> {
  const desktop = window.__DESKTOP__;
  if (!desktop) return 'Web Mode 🌐';
  if (typeof desktop.invoke !== 'function') return 'Desktop API Not Available ❌';
  try {
    const result = await desktop.invoke('check_ai_availability');
    console.log('Desktop AI availability:', result);
    return 'Desktop Connected ✅';
  } catch (error) {
    console.error('Desktop command check_ai_availability failed:', error);
    return 'Desktop Error ❌';
  }
}

/** The desktop shell's title bar above the page. */
export function DesktopLayout({ children }: { children: ReactNode }) {
  const [status, setStatus] = useState(BADGE_CHECKING);

  useEffect(() => {
    let active = true;
    void checkDesktopStatus().then((next) => {
      if (active) setStatus(next);
    });
    return () => {
      active = false;
    };
  }, []);

  return (
    <div className="flex h-screen flex-col">
      <header className="flex shrink-0 items-center justify-between bg-primary px-4 py-2 text-sm text-primary-foreground select-none">
        <span className="font-semibold">🖥️ Tavrel - Desktop Mode</span>
        <span
          role="status"
          className={cn('rounded-full px-2.5 py-0.5 text-xs font-medium', badgeColour(status))}
        >
          {status}
        </span>
      </header>
      <div className="min-h-0 flex-1 overflow-auto">{children}</div>
    </div>
  );
}
