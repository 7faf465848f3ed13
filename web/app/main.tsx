import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { App } from '@/app/app';
import '@/app/globals.css';
import { registerServiceWorker } from '@/lib/service-worker';

const container = document.getElementById('root');
if (!container) throw new Error('The page has no #root element');

createRoot(container).render(
  <StrictMode>
    <App />
  </StrictMode>,
);

// The built portal keeps its shell for offline use from the first visit on, not only once the
// offline panel has been opened (the development server has no worker to register).
// It starts after the page has loaded, so its precaching never slows the first paint.
if (import.meta.env.PROD) {
  const register = () =>
    registerServiceWorker().catch((error: unknown) =>
      console.log('SW registration failed: ', error),
    );
  if (document.readyState === 'complete') void register();
  else window.addEventListener('load', () => void register(), { once: true });
}
