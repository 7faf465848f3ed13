import { assertNoBlockingViolations } from '../lib/axe.mjs';
import { settled } from '../lib/browser.mjs';
import { createSuite } from '../lib/harness.mjs';

const suite = createSuite();
export default suite;

async function checkPage(page, path, theme) {
  if (theme) await page.addInitScript((value) => localStorage.setItem('theme', value), theme);
  await page.goto(path, { waitUntil: 'networkidle' });
  // Entrance animations end first, so colours are measured at rest.
  await settled(page);
  await assertNoBlockingViolations(page, `${path}${theme ? ` (${theme})` : ''}`);
}

for (const path of ['/landing', '/login', '/register']) {
  for (const theme of [undefined, 'dark']) {
    suite.test(
      `${path}${theme ? ' in the dark theme' : ''} has no serious or critical violations`,
      ({ page }) => checkPage(page, path, theme),
    );
  }
}
