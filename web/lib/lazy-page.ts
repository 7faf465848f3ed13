import { type ComponentType, lazy } from 'react';

const RELOADED_KEY = 'page-chunk-reloaded';

/**
 * A lazily loaded page. After a new release the old hashed chunks are gone; a page that fails to
 * load its chunk reloads once to pick up the new index.html, and only a second failure reaches
 * the error boundary.
 */
export function lazyPage<T extends ComponentType>(load: () => Promise<{ default: T }>) {
  return lazy(async () => {
    try {
      const loaded = await load();
      window.sessionStorage.removeItem(RELOADED_KEY);
      return loaded;
    } catch (error) {
      if (window.sessionStorage.getItem(RELOADED_KEY)) throw error;
      window.sessionStorage.setItem(RELOADED_KEY, '1');
      window.location.reload();
      return new Promise<never>(() => undefined); // the reload replaces this page
    }
  });
}
