// The student dashboard without a network: a reload opens it from the cached app shell with the
// last session and the data last seen, marked offline; study actions made offline are sent once
// when the network returns.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { PHONE, settled } from '../lib/browser.mjs';
import { expectPath } from '../lib/flows.mjs';
import { createSuite } from '../lib/harness.mjs';
import { makeDeck, openSection, signInNewStudent } from '../lib/student.mjs';

const suite = createSuite();
export default suite;

const shots = path.join(path.dirname(fileURLToPath(import.meta.url)), '../artifacts/screenshots');

/** Waits until the app shell is cached and the page is under the service worker's control. */
async function shellCached(page) {
  await page.waitForFunction(() => navigator.serviceWorker?.controller != null);
}

/** Waits until the answers kept for offline use hold `text`. */
async function dataKept(page, text) {
  await page.waitForFunction(
    (text) =>
      Object.keys(localStorage).some(
        (key) => key.startsWith('query-cache:') && localStorage.getItem(key).includes(text),
      ),
    text,
  );
}

const queuedCount = (page) =>
  page.evaluate(() =>
    Object.keys(localStorage)
      .filter((key) => key.startsWith('offline-queue:'))
      .reduce((sum, key) => sum + JSON.parse(localStorage.getItem(key)).length, 0),
  );

suite.test(
  'a dashboard reloaded offline still opens with the data last seen, marked offline',
  async ({ page, context, server }) => {
    await signInNewStudent(page, server);
    await makeDeck(page, 'Biologija', 1);
    await openSection(page, 'Vadba');
    await page.getByTestId('flashcard-deck').filter({ hasText: 'Biologija' }).waitFor();
    await shellCached(page);
    await dataKept(page, 'Biologija');

    await context.setOffline(true);
    await page.reload();
    await expectPath(page, '/dashboard/student');
    await page.getByRole('heading', { name: 'Pregled', level: 1 }).waitFor();
    await page.getByTestId('offline-banner').waitFor();
    // The figures last seen, not an empty or failed card.
    await page.getByTestId('own-figures').getByText('Točke').waitFor();

    await openSection(page, 'Vadba');
    await page.getByTestId('flashcard-deck').filter({ hasText: 'Biologija' }).waitFor();
    assert.equal(await page.getByText('Ni še kartic za ponavljanje').count(), 0);

    // A section never opened online says it is offline instead of showing empty lists.
    await openSection(page, 'Analitika');
    await page.getByTestId('offline-empty').first().waitFor();
    await settled(page);
    mkdirSync(shots, { recursive: true });
    await page.screenshot({
      path: path.join(shots, 'student-offline-desktop.png'),
      fullPage: true,
    });

    await openSection(page, 'Vadba');
    await page.setViewportSize(PHONE);
    await page.getByTestId('dashboard-narrow').waitFor();
    await page.getByTestId('flashcard-deck').filter({ hasText: 'Biologija' }).waitFor();
    await settled(page);
    await page.screenshot({ path: path.join(shots, 'student-offline-phone.png'), fullPage: true });
  },
);

suite.test(
  'cards rated offline are sent once when the network returns',
  async ({ page, context, server }) => {
    await signInNewStudent(page, server);
    await makeDeck(page, 'Kemija', 2);
    await openSection(page, 'Vadba');
    const tool = page.getByTestId('flashcards');
    await tool.getByTestId('due-count').getByText('2 kartic za ponovitev').waitFor();
    await shellCached(page);

    await context.setOffline(true);
    await tool.getByRole('button', { name: 'Začni ponavljanje' }).click();
    const review = tool.getByTestId('review-card');
    for (const position of ['1 / 2', '2 / 2']) {
      await review.getByText(`Kemija • ${position}`).waitFor();
      await review.getByTestId('card-face').click();
      await review.getByRole('button', { name: 'Perfektno' }).click();
    }
    await review.waitFor({ state: 'detached' });
    assert.equal(await queuedCount(page), 2);

    // The ratings wait in the browser across a reload without a network.
    await page.reload();
    await page.getByTestId('offline-banner').waitFor();
    await openSection(page, 'Orodja');
    await page.getByTestId('sync-status').getByText('2 changes waiting').waitFor();

    await context.setOffline(false);
    await page.getByTestId('sync-status').getByText('All synced').waitFor();
    await page.getByTestId('offline-banner').waitFor({ state: 'detached' });
    assert.equal(await queuedCount(page), 0);
    await page.getByRole('button', { name: 'Sync Now' }).click();
    await page
      .getByTestId('sync-outcome')
      .getByText(/^Nothing needed syncing/)
      .waitFor();

    // Two ratings of a remembered card, two points each: sent once, counted once.
    const profile = await page.evaluate(async () => (await fetch('/api/students/profile')).json());
    assert.equal(profile.totalPoints, 4);
  },
);
