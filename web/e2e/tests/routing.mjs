// Each role's pages are for that role: others land on their own dashboard, administrators may open
// all and always have a way into the administration area.
import assert from 'node:assert/strict';
import { createSuite } from '../lib/harness.mjs';
import { expectPath, signIn, uniqueEmail } from '../lib/flows.mjs';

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

suite.test('an administrator sees a way into the administration area', async ({ page, server }) => {
  server.setAdminPages(true);
  await signInAs(page, server, 'ADMIN', 'Ada Admin');
  await expectPath(page, '/dashboard/student');
  await page.getByRole('link', { name: 'Administracija' }).click();
  await expectPath(page, '/admin');
  // Administrators may open every role's pages.
  await page.goto('/dashboard/teacher');
  await expectPath(page, '/dashboard/teacher');
  await page.getByRole('link', { name: 'Administracija' }).waitFor();
});
