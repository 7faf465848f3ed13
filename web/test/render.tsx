import { QueryClientProvider } from '@tanstack/react-query';
import { render } from '@testing-library/react';
import type { ReactElement } from 'react';
import { MemoryRouter, Route, Routes, useLocation } from 'react-router';
import { SessionProvider } from '@/components/session-provider';
import { ThemeProvider } from '@/components/theme-provider';
import { createTestQueryClient } from '@/test/query-wrapper';

/** Prints the current path so tests can see where a page navigated to. */
export function LocationProbe() {
  const location = useLocation();
  return <div data-testid="location">{location.pathname}</div>;
}

/** Renders `element` at `path` inside the page providers, with a probe on every other path. */
export function renderPage(element: ReactElement, path = '/') {
  return render(
    <MemoryRouter initialEntries={[path]}>
      <SessionProvider>
        <ThemeProvider>
          <QueryClientProvider client={createTestQueryClient()}>
            <Routes>
              <Route path={path.split('?')[0]} element={element} />
              <Route path="*" element={<LocationProbe />} />
            </Routes>
          </QueryClientProvider>
        </ThemeProvider>
      </SessionProvider>
    </MemoryRouter>,
  );
}
