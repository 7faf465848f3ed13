import { createHash } from 'node:crypto';
import { readFile } from 'node:fs/promises';
import type { Plugin } from 'vite';

/** Where the worker template takes the build's file list. */
const SHELL_MARKER = 'self.__SHELL__';

/** Files of the page frame that are not under assets/ but are loaded by every page. */
const FRAME_FILES = ['/favicon.svg'];

/**
 * Writes `sw.js` from the worker template in this folder with the list of the build's own files.
 * Each build thus installs a worker of its own that precaches every chunk and font (also those of
 * sections not yet opened, so they open offline), and the old worker's cache is dropped.
 */
export function serviceWorker(): Plugin {
  return {
    name: 'tavrel-service-worker',
    apply: 'build',
    async generateBundle(_options, bundle) {
      const files = Object.keys(bundle)
        .filter((name) => name.startsWith('assets/') && !name.endsWith('.map'))
        .map((name) => `/${name}`)
        .sort();
      files.push(...FRAME_FILES);
      const version = createHash('sha256').update(files.join('\n')).digest('hex').slice(0, 12);
      const template = await readFile(new URL('./sw.js', import.meta.url), 'utf8');
      if (!template.includes(SHELL_MARKER)) throw new Error(`sw.js lacks "${SHELL_MARKER}"`);
      this.emitFile({
        type: 'asset',
        fileName: 'sw.js',
        source: template.replace(SHELL_MARKER, JSON.stringify({ version, files })),
      });
    },
  };
}
