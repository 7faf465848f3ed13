#!/usr/bin/env node
// Web client budget: for /landing and /login, the gzip size of the JavaScript each page loads before
// it renders (counted from the build by web/build/budget.mjs, so the figure never depends on what
// the browser happened to fetch before the network went quiet), the CSS, and first-contentful-paint
// and load times in headless Chromium against a local tavrel-server. Budget: at most 150 KB of gzip
// JavaScript per page.
//
// Usage: node bench/web-budget.mjs [--runs N]
//   BASE_URL=http://127.0.0.1:3000  measure a server that is already running, else one is started
//   TAVREL_SERVER_BIN=path          the server binary (default build/server/tavrel-server)
// Needs web/node_modules (npm ci in web/) and a built client (npm run build in web/).
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';
import { BUDGET_JS_GZIP, pageBudgets } from '../web/build/budget.mjs';
import { launchBrowser } from '../web/e2e/lib/browser.mjs';
import { startServer } from '../web/e2e/lib/server.mjs';

const PAGES = ['/landing', '/login'];
const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const runsArg = process.argv.indexOf('--runs');
const RUNS = runsArg > 0 ? Math.max(1, Number(process.argv[runsArg + 1]) || 5) : 5;

const kb = (bytes) => `${(bytes / 1024).toFixed(1)} KB`;
const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};

/** Loads `pathname` with an empty cache; returns the scripts and styles it fetched and its timings. */
async function measure(browser, baseUrl, pathname) {
  // No service worker: its precaching of every chunk after load would compete with the timings.
  const context = await browser.newContext({
    baseURL: baseUrl,
    viewport: { width: 1280, height: 800 },
    serviceWorkers: 'block',
  });
  const page = await context.newPage();
  const pending = [];
  page.on('response', (response) => {
    const type = response.request().resourceType();
    if (type !== 'script' && type !== 'stylesheet') return;
    pending.push(
      response.body().then((body) => ({ type, url: response.url(), raw: body.length, gzip: gzipSync(body, { level: 9 }).length })),
    );
  });
  await page.goto(pathname, { waitUntil: 'load' });
  await page.waitForLoadState('networkidle');
  const timing = await page.evaluate(() => {
    const paint = performance.getEntriesByName('first-contentful-paint')[0];
    const [navigation] = performance.getEntriesByType('navigation');
    return { fcp: paint ? paint.startTime : NaN, load: navigation ? navigation.loadEventEnd : NaN };
  });
  const files = await Promise.all(pending);
  await context.close();
  return { files, ...timing };
}

async function main() {
  let server;
  let baseUrl = process.env.BASE_URL;
  if (!baseUrl) {
    const bin = path.resolve(root, process.env.TAVREL_SERVER_BIN ?? 'build/server/tavrel-server');
    const logDir = mkdtempSync(path.join(tmpdir(), 'tavrel-budget-'));
    server = await startServer({ bin, webRoot: path.join(root, 'web', 'dist'), logFile: path.join(logDir, 'server.log') });
    baseUrl = server.baseUrl;
  }
  const browser = await launchBrowser();
  let overBudget = false;
  try {
    console.log(`web budget against ${baseUrl}, ${RUNS} cold loads per page (median times)\n`);
    console.log('page       JS gzip    CSS gzip   files  FCP ms  load ms  budget');
    const budgets = pageBudgets(path.join(root, 'web', 'dist'));
    for (const pathname of PAGES) {
      const runs = [];
      for (let i = 0; i < RUNS; i++) runs.push(await measure(browser, baseUrl, pathname));
      const { files } = runs[0];
      const budget = budgets.find((b) => b.page === `page${pathname.replaceAll('/', '-')}`);
      if (!budget) throw new Error(`the build has no chunk for ${pathname}`);
      const js = budget.js;
      const css = files.filter((f) => f.type === 'stylesheet').reduce((sum, f) => sum + f.gzip, 0);
      const ok = js <= BUDGET_JS_GZIP;
      overBudget ||= !ok;
      console.log(
        [
          pathname.padEnd(10),
          kb(js).padStart(9),
          kb(css).padStart(10),
          String(files.length).padStart(6),
          median(runs.map((r) => r.fcp)).toFixed(0).padStart(7),
          median(runs.map((r) => r.load)).toFixed(0).padStart(8),
          ok ? `  ok (≤ ${kb(BUDGET_JS_GZIP)})` : `  OVER (> ${kb(BUDGET_JS_GZIP)})`,
        ].join(' '),
      );
      for (const file of files) {
        console.log(`    ${file.type.padEnd(10)} ${kb(file.gzip).padStart(9)}  ${new URL(file.url).pathname}`);
      }
    }
  } finally {
    await browser.close();
    await server?.stop();
  }
  process.exit(overBudget ? 1 : 0);
}

await main();
