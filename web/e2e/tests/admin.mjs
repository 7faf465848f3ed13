import assert from 'node:assert/strict';
import { createSuite } from '../lib/harness.mjs';
import { expectPath, signIn, uniqueEmail } from '../lib/flows.mjs';

const suite = createSuite();
export default suite;

const PASSWORD = 'admin pages 42';

suite.test(
  'with the switch file, an administrator sees the admin page',
  async ({ page, server }) => {
    server.setAdminPages(true);
    const email = uniqueEmail('root');
    await server.createUser({ email, name: 'Ada Admin', role: 'ADMIN', password: PASSWORD });
    await signIn(page, email, PASSWORD);
    await expectPath(page, '/dashboard/student');
    await page.goto('/admin');
    await page.getByText('Admin Panel', { exact: true }).waitFor();
    await page.getByRole('heading', { name: 'Pozdravljeni, Ada Admin!' }).waitFor();
  },
);

suite.test('the admin guard sends others away', async ({ page, server }) => {
  server.setAdminPages(true);
  await page.goto('/admin');
  await expectPath(page, '/login');

  const email = uniqueEmail('teacher-admin');
  await server.createUser({ email, name: 'Not Admin', role: 'TEACHER', password: PASSWORD });
  await signIn(page, email, PASSWORD);
  await expectPath(page, '/dashboard/teacher');
  await page.goto('/admin');
  await expectPath(page, '/dashboard/teacher'); // via /dashboard

  server.setAdminPages(false);
  await page.goto('/admin');
  await expectPath(page, '/landing'); // via "/"
  assert.ok(true);
});
