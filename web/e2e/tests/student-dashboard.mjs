// The student dashboard on wide and phone screens, and the tools that need no study endpoints.
import assert from 'node:assert/strict';
import { assertNoBlockingViolations } from '../lib/axe.mjs';
import { DESKTOP, PHONE, settled } from '../lib/browser.mjs';
import { expectPath, session } from '../lib/flows.mjs';
import { createSuite } from '../lib/harness.mjs';
import { openSection, signInNewStudent, swipe } from '../lib/student.mjs';

const suite = createSuite();
export default suite;

async function expectTitle(page, title, heading) {
  await page.getByRole('heading', { level: 1, name: title, exact: true }).waitFor();
  if (heading) await page.getByRole('heading', { level: 2, name: heading, exact: true }).waitFor();
}

suite.test('on a wide screen the sidebar switches the sections', async ({ page, server }) => {
  await signInNewStudent(page, server);
  await page.getByTestId('dashboard-wide').waitFor();
  const sidebar = page.getByRole('navigation', { name: 'Razdelki' });
  assert.equal(await sidebar.getByRole('button').count(), 10);
  await page.getByText('Hitri praktični test').waitFor();

  await page.getByRole('button', { name: 'Pojdi na Vadba' }).click();
  await expectTitle(page, 'Vadba', 'Vadba in testi');
  await page.getByText('Nimate dodeljenih nalog.').waitFor();
  await page.getByText('0 nalog od AI Kestrin').waitFor();

  for (const [label, title, heading] of [
    ['Učenje', 'Učenje', 'Moji predmeti'],
    ['Video', 'Video', 'Video vsebine'],
    ['Skupnost', 'Skupnost', null],
    ['Napredek', 'Napredek', 'Moj napredek'],
    ['Analitika', 'Dashboard', 'Analitika učenja'],
    ['Vsebine', 'Dashboard', 'Upravljanje vsebin'],
    ['AI Pomočnik', 'AI Pomočnik', 'AI Pomočnik'],
    ['Orodja', 'Dashboard', 'Učna orodja'],
    ['Pregled', 'Pregled', null],
  ]) {
    await openSection(page, label);
    await expectTitle(page, title, heading);
    assert.equal(
      await sidebar.getByRole('button', { name: label }).getAttribute('aria-current'),
      'page',
    );
  }
  await page.getByText('Nimate še nobenih predmetov.').waitFor({ state: 'detached' });
  await page.getByRole('button', { name: 'Odjava', exact: true }).waitFor();
});

suite.test(
  'crossing the 1024 px layout boundary keeps the open section and its running work',
  async ({ page, server }) => {
    await signInNewStudent(page, server);
    await openSection(page, 'Orodja');
    const focus = page.getByTestId('focus-mode');
    await focus.getByRole('button', { name: 'Start Focus Mode' }).click();
    await focus.getByTestId('focus-phase').getByText('Focus 1/4').waitFor();

    // Rotating a tablet: the narrow layout shows the same running session, and so does the wide one.
    await page.setViewportSize(PHONE);
    await page.getByTestId('dashboard-narrow').waitFor();
    await focus.getByTestId('focus-phase').getByText('Focus 1/4').waitFor();
    await page.setViewportSize(DESKTOP);
    await page.getByTestId('dashboard-wide').waitFor();
    await focus.getByTestId('focus-active').waitFor();
    assert.equal(await focus.getByRole('button', { name: 'Start Focus Mode' }).count(), 0);
  },
);

suite.test(
  'on a phone the section row and swipes switch the sections',
  async ({ page, server }) => {
    await page.setViewportSize(PHONE);
    await signInNewStudent(page, server);
    await page.getByTestId('dashboard-narrow').waitFor();
    await page.getByText('← Swipe to navigate →').waitFor();

    await openSection(page, 'Vadba');
    await expectTitle(page, 'Vadba', 'Vadba in testi');

    await swipe(page, '[data-testid="swipe-area"]', -200); // left: the next section
    await expectTitle(page, 'Skupnost');
    await swipe(page, '[data-testid="swipe-area"]', 200); // right: back again
    await expectTitle(page, 'Vadba');

    await openSection(page, 'Pregled');
    await swipe(page, '[data-testid="swipe-area"]', 200); // wraps to the last section
    await expectTitle(page, 'Dashboard', 'Učna orodja');
    await swipe(page, '[data-testid="swipe-area"]', -200);
    await expectTitle(page, 'Pregled');

    // A short movement is not a swipe: the full swipe after it moves on by one section only.
    await swipe(page, '[data-testid="swipe-area"]', -40);
    await swipe(page, '[data-testid="swipe-area"]', -200);
    await expectTitle(page, 'Učenje');

    await page.getByRole('button', { name: 'Odjava', exact: true }).click();
    await expectPath(page, '/landing');
  },
);

suite.test('the study planner keeps its sessions in the browser', async ({ page, server }) => {
  await signInNewStudent(page, server);
  await openSection(page, 'Orodja');
  const planner = page.getByTestId('study-planner');
  await planner.getByRole('button', { name: 'Add Session' }).click();
  const dialog = page.getByRole('dialog', { name: 'Schedule Study Session' });
  assert.equal(await dialog.getByRole('button', { name: 'Schedule' }).isDisabled(), true);
  await dialog.getByLabel('Session title').fill('Ponovi ulomke');
  await dialog.getByLabel('Subject').fill('Matematika');
  await dialog.getByRole('button', { name: 'Schedule' }).click();

  await planner.getByText('Sessions for Today').waitFor();
  await planner.getByText('Ponovi ulomke').waitFor();
  assert.equal(await planner.getByTestId('planner-pending').textContent(), '1');
  await planner.getByRole('button', { name: 'Mark Ponovi ulomke as completed' }).click();
  assert.equal(await planner.getByTestId('planner-completed').textContent(), '1');
  await planner.getByText('1 sessions completed').waitFor();

  // Kept under the signed-in student's own key.
  const { user } = await session(page);
  const stored = JSON.parse(
    await page.evaluate((key) => localStorage.getItem(key), `study-sessions:${user.id}`),
  );
  assert.equal(stored.length, 1);
  assert.equal(stored[0].title, 'Ponovi ulomke');
  assert.equal(stored[0].status, 'completed');
  assert.match(stored[0].date, /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);

  await page.reload();
  await openSection(page, 'Orodja');
  await page.getByTestId('study-planner').getByText('Ponovi ulomke').waitFor();
});

suite.test(
  'offline mode registers a service worker that opens the portal without a network',
  async ({ page, context, server }) => {
    await signInNewStudent(page, server);
    await openSection(page, 'Orodja');
    const panel = page.getByTestId('offline-mode');
    await panel.getByText('976.7 KB').first().waitFor();
    await panel.getByRole('button', { name: 'View all 7 items' }).waitFor();
    await page.evaluate(() => navigator.serviceWorker.ready);
    const cached = await page.evaluate(async () => {
      // One cache per build, named after it.
      const name = (await caches.keys()).find((key) => key.startsWith('tavrel-shell-'));
      const cache = await caches.open(name);
      return (await cache.keys()).map((request) => new URL(request.url).pathname);
    });
    assert.ok(cached.includes('/index.html'), `shell cached: ${cached.join(', ')}`);
    assert.ok(
      cached.some((file) => file.startsWith('/assets/')),
      'the shell scripts are cached',
    );

    await context.setOffline(true);
    await panel.getByTestId('online-badge').getByText('Offline').waitFor();
    await panel.getByText("You're offline").waitFor();
    assert.equal(await panel.getByRole('button', { name: 'Sync Now' }).isDisabled(), true);

    // With the worker in charge, a page visited once opens again without a network (a signed-in
    // student's start page is their dashboard: the landing page sends them there).
    await context.setOffline(false);
    await page.goto('/landing');
    await expectPath(page, '/dashboard/student');
    await page.getByRole('heading', { name: 'Pregled', level: 1 }).waitFor();
    await context.setOffline(true);
    await page.reload();
    await page.getByRole('heading', { name: 'Pregled', level: 1 }).waitFor();
    assert.equal(new URL(page.url()).pathname, '/dashboard/student');
    await context.setOffline(false);
  },
);

for (const theme of [undefined, 'dark']) {
  suite.test(
    `the dashboard sections${theme ? ' in the dark theme' : ''} have no serious or critical accessibility violations`,
    async ({ page, server }) => {
      if (theme) await page.addInitScript((value) => localStorage.setItem('theme', value), theme);
      await signInNewStudent(page, server);
      for (const label of [
        'Pregled',
        'Učenje',
        'Vadba',
        'Napredek',
        'Vsebine',
        'AI Pomočnik',
        'Orodja',
      ]) {
        await openSection(page, label);
        await settled(page);
        await assertNoBlockingViolations(
          page,
          `dashboard section ${label}${theme ? ` (${theme})` : ''}`,
        );
      }
    },
  );
}
