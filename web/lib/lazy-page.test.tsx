import { render, screen } from '@testing-library/react';
import { Suspense } from 'react';
import { describe, expect, it, vi } from 'vitest';
import { ErrorBoundary } from '@/components/error-boundary';
import { lazyPage } from '@/lib/lazy-page';

function renderLazy(load: () => Promise<{ default: () => React.JSX.Element }>) {
  const Page = lazyPage(load);
  return render(
    <ErrorBoundary>
      <Suspense fallback={<p>loading</p>}>
        <Page />
      </Suspense>
    </ErrorBoundary>,
  );
}

describe('lazyPage', () => {
  it('reloads once when a page chunk is missing, and reports a second failure', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const reload = vi.fn();
    vi.stubGlobal('location', { ...window.location, reload });
    const missing = () =>
      Promise.reject(new TypeError('Failed to fetch dynamically imported module'));

    renderLazy(missing);
    await vi.waitFor(() => expect(reload).toHaveBeenCalledTimes(1));
    expect(screen.getByText('loading')).toBeInTheDocument();

    renderLazy(missing);
    expect(await screen.findByText('Something went wrong')).toBeInTheDocument();
    expect(reload).toHaveBeenCalledTimes(1);
    window.sessionStorage.clear();
  });

  it('renders the page and forgets an earlier reload', async () => {
    window.sessionStorage.setItem('page-chunk-reloaded', '1');
    renderLazy(() => Promise.resolve({ default: () => <p>page body</p> }));
    expect(await screen.findByText('page body')).toBeInTheDocument();
    expect(window.sessionStorage.getItem('page-chunk-reloaded')).toBeNull();
  });
});
