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
  await expectPath(page, '/admin');
  return email;
}

suite.test(
  'an administrator lands in the admin area with real figures',
  async ({ page, server }) => {
    server.setAdminPages(true);
    await signInAdmin(page, server);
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

suite.test(
  'an administrator turns cloud AI models on with a daily quota, and the page keeps them',
  async ({ page, server }) => {
    server.setAdminPages(true);
    const dialogs = browserDialogs(page);
    await signInAdmin(page, server);
    await page.goto('/admin/settings');
    const cloud = page.getByRole('switch', { name: 'Oblačni AI modeli' });
    await cloud.waitFor();
    assert.equal(await cloud.getAttribute('aria-checked'), 'false');
    await cloud.click();
    await page.getByLabel('Dnevna kvota oblačnih klicev na uporabnika').fill('7');
    await page.getByRole('button', { name: 'Shrani spremembe' }).click();
    await page.getByRole('button', { name: 'Potrdi in shrani' }).click();
    assert.match(await dialogs.next(), /Shranjeno: .*cloudModelsEnabled/);

    await page.reload();
    await cloud.waitFor();
    assert.equal(await cloud.getAttribute('aria-checked'), 'true');
    assert.equal(
      await page.getByLabel('Dnevna kvota oblačnih klicev na uporabnika').inputValue(),
      '7',
    );

    // Other suites expect the default: cloud models off.
    const status = await page.evaluate(
      async () =>
        (
          await fetch('/api/admin/settings', {
            method: 'PUT',
            headers: { 'Content-Type': 'application/json' },
            body: JSON.stringify({ cloudModelsEnabled: false, cloudDailyQuota: 20 }),
          })
        ).status,
    );
    assert.equal(status, 200);
  },
);
