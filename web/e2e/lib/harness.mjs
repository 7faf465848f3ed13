// A small sequential test runner: every test gets a new browser context (no cookies, no storage),
// failures leave a screenshot in e2e/artifacts, and the run ends with "N passed, N failed".
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { DESKTOP } from './browser.mjs';

const TEST_TIMEOUT_MS = 60_000;

/** Thrown by a test whose precondition is missing (such as a server without an endpoint). */
export class Skip extends Error {}

export function createSuite() {
  const tests = [];
  return {
    /** `options.context`: settings of the test's browser context, such as `{ serviceWorkers: 'block' }`. */
    test: (name, fn, options = {}) => tests.push({ name, fn, options }),
    tests,
  };
}

function withTimeout(promise, ms, name) {
  let timer;
  const timeout = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`timed out after ${ms} ms: ${name}`)), ms);
  });
  return Promise.race([promise, timeout]).finally(() => clearTimeout(timer));
}

export async function runSuites({ suites, browser, server, artifactsDir, filter }) {
  mkdirSync(artifactsDir, { recursive: true });
  let passed = 0;
  let failed = 0;
  let skipped = 0;
  for (const [file, suite] of suites) {
    for (const { name, fn, options } of suite.tests) {
      const fullName = `${file} › ${name}`;
      if (filter && !fullName.includes(filter)) continue;
      const context = await browser.newContext({
        baseURL: server.baseUrl,
        viewport: DESKTOP,
        ...options.context,
      });
      context.setDefaultTimeout(15_000);
      const page = await context.newPage();
      const consoleErrors = [];
      page.on('console', (message) => {
        if (message.type() === 'error') consoleErrors.push(message.text());
      });
      page.on('pageerror', (error) => consoleErrors.push(String(error)));
      const started = Date.now();
      try {
        await withTimeout(fn({ page, context, server, consoleErrors }), TEST_TIMEOUT_MS, fullName);
        // Pages under /dashboard and /admin carry the content security policy; nothing may break it.
        const refused = consoleErrors.filter((text) => text.includes('Content Security Policy'));
        if (refused.length)
          throw new Error(`content security policy violations: ${refused.join(' | ')}`);
        passed += 1;
        console.log(`  ✓ ${fullName} (${Date.now() - started} ms)`);
      } catch (error) {
        if (error instanceof Skip) {
          skipped += 1;
          console.log(`  - ${fullName} (skipped: ${error.message})`);
          continue;
        }
        failed += 1;
        console.log(
          `  ✗ ${fullName}\n    ${String(error?.stack ?? error)
            .split('\n')
            .join('\n    ')}`,
        );
        const shot = path.join(artifactsDir, `${fullName.replace(/[^\w.-]+/g, '_')}.png`);
        await page.screenshot({ path: shot, fullPage: true }).catch(() => undefined);
        if (consoleErrors.length) console.log(`    console errors: ${consoleErrors.join(' | ')}`);
      } finally {
        await context.close();
      }
    }
  }
  return { passed, failed, skipped };
}
