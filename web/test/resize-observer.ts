import { vi } from 'vitest';

/** jsdom has no ResizeObserver; sliders, tick boxes and choosers measure themselves with one. */
export function stubResizeObserver() {
  vi.stubGlobal(
    'ResizeObserver',
    class {
      observe() {}
      unobserve() {}
      disconnect() {}
    },
  );
}
