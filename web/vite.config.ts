import { fileURLToPath } from 'node:url';
import tailwindcss from '@tailwindcss/vite';
import react from '@vitejs/plugin-react';
import { defineConfig } from 'vitest/config';
import { buildId } from './build/build-id.ts';
import { precompress } from './build/precompress.ts';
import { serviceWorker } from './build/service-worker.ts';

const root = fileURLToPath(new URL('.', import.meta.url));

export default defineConfig({
  root,
  // Public settings (PUBLIC_SOCKET_URL, PUBLIC_BASE_URL, ...) are read from the environment at build time.
  envPrefix: 'PUBLIC_',
  resolve: { alias: { '@': root } },
  define: { __BUILD_ID__: JSON.stringify(buildId(root)) },
  plugins: [react(), tailwindcss(), serviceWorker(), precompress()],
  build: {
    outDir: 'dist',
    assetsDir: 'assets',
    emptyOutDir: true,
    sourcemap: false,
    target: 'es2022',
    rolldownOptions: {
      output: {
        // Icons go with the chunks that use them (no chunk of every icon that each page would load).
        // Page chunks carry their path ("page-dashboard-student-…"), which keeps budgets readable.
        chunkFileNames: (chunk) => {
          const page = chunk.facadeModuleId?.match(/\/app\/(.+)\/page\.tsx$/)?.[1];
          return page
            ? `assets/page-${page.replaceAll('/', '-')}-[hash].js`
            : 'assets/[name]-[hash].js';
        },
      },
    },
  },
  server: {
    port: 5173,
    proxy: { '/api': process.env.TAVREL_API_ORIGIN ?? 'http://127.0.0.1:3000' },
  },
  test: {
    environment: 'jsdom',
    setupFiles: ['./test/setup.ts'],
    include: ['{app,components,hooks,lib,build}/**/*.test.{ts,tsx}'],
    restoreMocks: true,
    // Worker threads start faster than child processes: about a fifth less processor time for the run.
    pool: 'threads',
    // Screen tests render whole pages; a busy machine must not fail them by time alone.
    testTimeout: 30_000,
  },
});
