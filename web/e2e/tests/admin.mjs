import assert from 'node:assert/strict';
import { createSuite } from '../lib/harness.mjs';
import { browserDialogs, expectPath, signIn, uniqueEmail } from '../lib/flows.mjs';

const suite = createSuite();
export default suite;

const PASSWORD = 'admin pages 42';

async function signInAdmin(page, server, name = 'Ada Admin') {
  const email = uniqueEmail('root');
  await server.createUser({ email, name, role: 'ADMIN', password: PASSWORD });
  await signIn(page, email, PASSWORD);
  await expectPath(page, '/dashboard/student');
  return email;
}

suite.test(
  'an administrator gets from their dashboard into the admin area with real figures',
  async ({ page, server }) => {
    server.setAdminPages(true);
    await signInAdmin(page, server);
    await page.getByRole('link', { name: 'Administracija' }).click();
    await expectPath(page, '/admin');
    await page.getByRole('heading', { name: 'Admin pregled' }).waitFor();
    await page.getByText('Dobrodošli v admin panel, Ada Admin!', { exact: false }).waitFor();
    // Real figures, not the sample 150.
    const total = await page.evaluate(
      async () => (await (await fetch('/api/admin/stats')).json()).users.total,
    );
    await page.getByText('Skupaj uporabnikov').waitFor();
    await page.getByText(String(total), { exact: true }).first().waitFor();
  },
);

suite.test(
  'the admin guard sends others away and explains a switched-off area',
  async ({ page, server }) => {
    server.setAdminPages(true);
    await page.goto('/admin');
    await expectPath(page, '/login');

    const email = uniqueEmail('teacher-admin');
    await server.createUser({ email, name: 'Not Admin', role: 'TEACHER', password: PASSWORD });
    await signIn(page, email, PASSWORD);
    await expectPath(page, '/dashboard/teacher');
    await page.goto('/admin');
    await expectPath(page, '/dashboard/teacher'); // via /dashboard

    await page.context().clearCookies();
    server.setAdminPages(false);
    await signInAdmin(page, server, 'Off Admin');
    await page.goto('/admin/users');
    await page.getByRole('heading', { name: 'Administracija je izklopljena' }).waitFor();
    assert.equal(new URL(page.url()).pathname, '/admin/users');
    server.setAdminPages(true);
  },
);

suite.test(
  'an administrator edits and deletes a user on /admin/users',
  async ({ page, server }) => {
    server.setAdminPages(true);
    const dialogs = browserDialogs(page);
    const victim = uniqueEmail('victim');
    await server.createUser({
      email: victim,
      name: 'Vida Victim',
      role: 'STUDENT',
      password: PASSWORD,
    });
    await signInAdmin(page, server);
    await page.goto('/admin/users');
    await page.getByRole('heading', { name: 'Upravljanje uporabnikov' }).waitFor();

    await page.getByPlaceholder('Išči po imenu ali emailu...').fill('VIDA');
    const card = page.getByTestId('account-card').filter({ hasText: victim });
    await card.getByRole('button', { name: 'Uredi' }).click();
    await page.getByRole('dialog').getByLabel('Ime in priimek').fill('Vida Renamed');
    await page.getByRole('button', { name: 'Posodobi uporabnika' }).click();
    assert.equal(await dialogs.next(), 'Uporabnik Vida Renamed je bil uspešno posodobljen.');
    await card.getByText('Vida Renamed').waitFor();

    await card.getByRole('button', { name: 'Izbriši' }).click();
    assert.equal(
      await dialogs.next(),
      'Ali ste prepričani, da želite izbrisati uporabnika Vida Renamed?',
    );
    assert.equal(await dialogs.next(), 'Uporabnik je bil uspešno izbrisan.');
    await card.waitFor({ state: 'detached' });
    const rows = await page.evaluate(async () => (await fetch('/api/admin/users')).json());
    assert.ok(!rows.some((row) => row.email === victim));
  },
);
