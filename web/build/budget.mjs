#!/usr/bin/env node
// The download budget of the built client: for every page, the gzip size of the JavaScript a first
// visit to it loads before it can render (the entry script from index.html, the page's own chunk
// and every chunk either imports statically, each counted once). Read from web/dist alone, so the
// same build always gives the same figures (a browser's count depends on what it happened to fetch
// before the network went quiet). Fails when a page opened before signing in is over the budget;
// the signed-in pages are listed beside them.
// Usage: npm run budget [-- --files] (after npm run build)
import { existsSync, readFileSync, readdirSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';

export const BUDGET_JS_GZIP = 150 * 1024;

/** Pages a visitor opens before signing in (links from outside, the observer link): each within budget. */
export const ENTRY_PAGES = [
  'page-landing',
  'page-login',
  'page-register',
  'page-parent-observer',
  'not-found',
];

/** Static imports of a built chunk: `import … from"./x.js"`, `export … from"./x.js"`, `import"./x.js"`. */
const STATIC_IMPORT = /(?:\bfrom|\bimport)\s*["'](\.\/[^"']+\.js)["']/g;

/** The files `file` loads before it runs, itself included, in the order first met. */
function closure(assets, file, seen = new Set()) {
  if (seen.has(file)) return seen;
  const full = path.join(assets, file);
  if (!existsSync(full)) throw new Error(`${file} is imported but not in the build`);
  seen.add(file);
  for (const [, target] of readFileSync(full, 'utf8').matchAll(STATIC_IMPORT)) {
    closure(assets, path.basename(target), seen);
  }
  return seen;
}

/** Every page of the build with the files its first visit loads and their gzip total. */
export function pageBudgets(dist) {
  const assets = path.join(dist, 'assets');
  const html = readFileSync(path.join(dist, 'index.html'), 'utf8');
  const entry = html.match(/<script type="module"[^>]*\ssrc="\/assets\/([^"]+\.js)"/)?.[1];
  if (!entry) throw new Error('index.html names no module script');
  const gzip = new Map();
  const sizeOf = (file) => {
    if (!gzip.has(file)) {
      gzip.set(file, gzipSync(readFileSync(path.join(assets, file)), { level: 9 }).length);
    }
    return gzip.get(file);
  };
  const pages = readdirSync(assets)
    .filter((file) => /^(page-.+|not-found)-[\w-]+\.js$/.test(file))
    .sort();
  if (pages.length === 0) throw new Error('the build has no page chunks (page-*.js)');
  return pages.map((page) => {
    const files = [...closure(assets, page, closure(assets, entry))];
    return {
      page: page.replace(/-[\w-]{8}\.js$/, ''),
      files: files.map((file) => ({ file, gzip: sizeOf(file) })),
      js: files.reduce((sum, file) => sum + sizeOf(file), 0),
    };
  });
}

const kb = (bytes) => `${(bytes / 1024).toFixed(1)} KB`;

function main() {
  const dist = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', 'dist');
  const verbose = process.argv.includes('--files');
  let over = 0;
  const budgets = pageBudgets(dist);
  const missing = ENTRY_PAGES.filter((page) => !budgets.some((b) => b.page === page));
  if (missing.length) throw new Error(`the build lacks the entry pages ${missing.join(', ')}`);
  console.log(`JavaScript per page, gzip (budget ${kb(BUDGET_JS_GZIP)} for the entry pages)`);
  for (const { page, files, js } of budgets) {
    const entry = ENTRY_PAGES.includes(page);
    const ok = !entry || js <= BUDGET_JS_GZIP;
    if (!ok) over += 1;
    const verdict = entry ? (ok ? 'ok' : 'OVER') : 'signed in';
    console.log(`  ${page.padEnd(48)} ${kb(js).padStart(9)}  ${verdict}`);
    if (verbose || !ok) {
      for (const f of [...files].sort((a, b) => b.gzip - a.gzip)) {
        console.log(`      ${kb(f.gzip).padStart(9)}  ${f.file}`);
      }
    }
  }
  if (over) {
    console.error(`${over} entry page(s) over the budget`);
    process.exit(1);
  }
}

if (process.argv[1] === fileURLToPath(import.meta.url)) main();
