import AxeBuilder from '@axe-core/playwright';
import { createSuite } from '../lib/harness.mjs';

const suite = createSuite();
export default suite;

const BLOCKING = new Set(['serious', 'critical']);

async function checkPage(page, path, theme) {
  if (theme) await page.addInitScript((value) => localStorage.setItem('theme', value), theme);
  await page.goto(path, { waitUntil: 'networkidle' });
  // Let entrance animations settle so colours are measured at rest.
  await page.waitForTimeout(500);
  const results = await new AxeBuilder({ page }).analyze();
  const blocking = results.violations.filter((v) => BLOCKING.has(v.impact ?? ''));
  if (blocking.length) {
    const lines = blocking.map(
      (v) =>
        `${v.impact} ${v.id}: ${v.help}\n      ${v.nodes.map((n) => n.target.join(' ')).join('\n      ')}`,
    );
    throw new Error(`${path}${theme ? ` (${theme})` : ''}:\n    ${lines.join('\n    ')}`);
  }
}

for (const path of ['/landing', '/login', '/register']) {
  for (const theme of [undefined, 'dark']) {
    suite.test(
      `${path}${theme ? ' in the dark theme' : ''} has no serious or critical violations`,
      ({ page }) => checkPage(page, path, theme),
    );
  }
}
