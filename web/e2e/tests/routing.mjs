// Each role's pages are for that role: everyone lands on their own home, others' pages send them
// there, administrators may open all and always have a way into the administration area. A page or
// a section that fails to render fails alone.
import assert from 'node:assert/strict';
import { createSuite } from '../lib/harness.mjs';
import { expectPath, session, signIn, uniqueEmail } from '../lib/flows.mjs';

const suite = createSuite();
export default suite;

const PASSWORD = 'routing pages 42';

async function signInAs(page, server, role, name) {
  const email = uniqueEmail(role.toLowerCase());
  await server.createUser({ email, name, role, password: PASSWORD });
  await signIn(page, email, PASSWORD);
}

suite.test(
  "a student sent to another role's page lands on their own dashboard",
  async ({ page, server }) => {
    await signInAs(page, server, 'STUDENT', 'Sara Student');
    await expectPath(page, '/dashboard/student');
    for (const path of ['/dashboard/teacher', '/parent-portal']) {
      await page.goto(path);
      await expectPath(page, '/dashboard/student');
      await page.getByRole('heading', { name: 'Pregled', level: 1 }).waitFor();
    }
    assert.equal(await page.getByText('Učitelj', { exact: true }).count(), 0);
    assert.equal(await page.getByText('Starš', { exact: true }).count(), 0);
  },
);

suite.test(
  'a parent sent to the student dashboard lands on the parent portal',
  async ({ page, server }) => {
    await signInAs(page, server, 'PARENT', 'Pia Parent');
    await expectPath(page, '/parent-portal');
    await page.goto('/dashboard/student');
    await expectPath(page, '/parent-portal');
  },
);

suite.test(
  'each role lands on its own home after sign-in and again at "/"',
  async ({ page, server }) => {
    server.setAdminPages(true);
    const homes = [
      ['STUDENT', '/dashboard/student', 'Pregled'],
      ['TEACHER', '/dashboard/teacher', 'Pregled'],
      ['PARENT', '/parent-portal', 'No Students Linked'],
      ['ADMIN', '/admin', 'Admin pregled'],
    ];
    for (const [role, home, heading] of homes) {
      await page.context().clearCookies();
      await signInAs(page, server, role, `Home ${role}`);
      await expectPath(page, home);
      await page.getByRole('heading', { name: heading }).first().waitFor();
      // The address of the site itself ("/" answers with the landing page's address).
      await page.goto('/');
      await expectPath(page, home);
      await page.getByRole('heading', { name: heading }).first().waitFor();
      // No error banner (the administration's standing security notice is no error).
      const alerts = page.getByRole('alert').filter({ hasNotText: 'Varnostno opozorilo' });
      assert.equal(await alerts.count(), 0, `${role} sees an error at home`);
    }
  },
);

suite.test(
  'administrators land in the administration area and keep a way back into it',
  async ({ page, server }) => {
    server.setAdminPages(true);
    await signInAs(page, server, 'ADMIN', 'Ada Admin');
    await expectPath(page, '/admin');
    // Administrators may open every role's pages.
    await page.goto('/dashboard/teacher');
    await expectPath(page, '/dashboard/teacher');
    await page.getByRole('link', { name: 'Administracija' }).click();
    await expectPath(page, '/admin');
  },
);

/**
 * Answers the page's reads of `pattern` with a body of the wrong shape, as a broken server would.
 * The test's context blocks the service worker, whose pages' requests the browser would not hand
 * to the route.
 */
const NO_SERVICE_WORKER = { context: { serviceWorkers: 'block' } };

function breakReads(page, pattern) {
  return page.route(pattern, (route) =>
    route.request().method() === 'GET'
      ? route.fulfill({ status: 200, contentType: 'application/json', body: '{"broken":true}' })
      : route.continue(),
  );
}

suite.test(
  'a page that fails to render keeps sign-out and the way home, and Back leaves the failure behind',
  async ({ page, server }) => {
    await signInAs(page, server, 'STUDENT', 'Fran Fragile');
    await expectPath(page, '/dashboard/student');
    await breakReads(page, '**/api/materials/video**');
    await page
      .getByRole('navigation', { name: 'Razdelki' })
      .getByRole('button', { name: 'Video' })
      .click();
    await page.getByRole('link', { name: /Video hub/ }).click();
    await expectPath(page, '/video');
    await page.getByText('Something went wrong').waitFor();
    await page.getByRole('button', { name: 'Odjava', exact: true }).waitFor();

    await page.goBack();
    await expectPath(page, '/dashboard/student');
    await page.getByRole('heading', { name: 'Pregled', level: 1 }).waitFor();
    assert.equal(await page.getByText('Something went wrong').count(), 0);

    // Forward again: still failing there; the way home leads out of it.
    await page.goForward();
    await page.getByText('Something went wrong').waitFor();
    await page.getByRole('link', { name: 'Na začetno stran' }).click();
    await expectPath(page, '/dashboard/student');
    await page.getByRole('heading', { name: 'Pregled', level: 1 }).waitFor();

    // Back to the failed page: sign-out from there ends the session.
    await page.goBack();
    await expectPath(page, '/video');
    await page.getByText('Something went wrong').waitFor();
    await page.getByRole('button', { name: 'Odjava', exact: true }).click();
    await expectPath(page, '/landing');
    assert.equal(await session(page), null);
  },
  NO_SERVICE_WORKER,
);

suite.test(
  'a dashboard section that fails to render stays inside its section',
  async ({ page, server }) => {
    await signInAs(page, server, 'TEACHER', 'Tea Fragile');
    await expectPath(page, '/dashboard/teacher');
    await breakReads(page, '**/api/courses');
    const menu = page.getByRole('navigation', { name: 'Razdelki' });
    await menu.getByRole('button', { name: 'Tečaji' }).click();
    await page.getByText('Tega dela ni bilo mogoče prikazati.').waitFor();
    // The header and the menu stay: another section opens without the failure.
    await page.getByRole('button', { name: 'Obvestila' }).waitFor();
    await menu.getByRole('button', { name: 'Orodja' }).click();
    await page.getByRole('heading', { name: 'Orodja' }).first().waitFor();
    assert.equal(await page.getByText('Tega dela ni bilo mogoče prikazati.').count(), 0);
    await page.getByRole('button', { name: 'Odjava', exact: true }).click();
    await expectPath(page, '/landing');
  },
  NO_SERVICE_WORKER,
);
