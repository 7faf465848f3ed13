import { QueryClientProvider } from '@tanstack/react-query';
import { type ReactNode, useEffect, useRef, useState } from 'react';
import { DesktopLayout } from '@/components/desktop-layout';
import { SessionBoundCache } from '@/components/session-bound-cache';
import { SessionProvider } from '@/components/session-provider';
import { ThemeProvider } from '@/components/theme-provider';
import { isDesktopApp } from '@/lib/desktop-detect';
import { createQueryClient } from '@/lib/query-client';

const SESSION_REFETCH_SECONDS = 300;

export function Providers({ children }: { children: ReactNode }) {
  // Set by SessionBoundCache, which knows the session and the router.
  const onUnauthorized = useRef<(() => void) | null>(null);
  // One cache per page load, kept across re-renders.
  const [queryClient] = useState(() =>
    createQueryClient({ onUnauthorized: () => onUnauthorized.current?.() }),
  );
  const desktop = isDesktopApp();

  useEffect(() => {
    console.log('Providers mounted');
    console.log('Is desktop app:', desktop);
    console.log('__DESKTOP__:', window.__DESKTOP__);
    console.log('User agent:', navigator.userAgent);
    console.log(
      desktop
        ? '✅ Desktop mode detected - DesktopLayout should be active'
        : '🌍 Web mode - standard layout',
    );
  }, [desktop]);

  const nest = (
    <SessionProvider refetchInterval={SESSION_REFETCH_SECONDS} refetchOnWindowFocus>
      <ThemeProvider defaultTheme="system" disableTransitionOnChange>
        <QueryClientProvider client={queryClient}>
          <SessionBoundCache onUnauthorized={onUnauthorized} />
          {children}
        </QueryClientProvider>
      </ThemeProvider>
    </SessionProvider>
  );
  return desktop ? <DesktopLayout>{nest}</DesktopLayout> : nest;
}
