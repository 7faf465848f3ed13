// axe-core over every role's pages and their main states (each section, the open notification
// panel, a form dialog, the narrow menu) in both themes: any serious or critical violation fails.
import { assertNoBlockingViolations } from '../lib/axe.mjs';
import { PHONE, settled } from '../lib/browser.mjs';
import { api, expectPath, newAccount, signIn } from '../lib/flows.mjs';
import { createSuite } from '../lib/harness.mjs';

const suite = createSuite();
export default suite;

const PASSWORD = 'accessible 42';
const THEMES = ['light', 'dark'];

async function useTheme(page, theme) {
  await page.addInitScript((value) => localStorage.setItem('theme', value), theme);
}

/** Checks the page as it is now, once it is at rest (entrance animations end first). */
async function check(page, label) {
  await settled(page);
  await assertNoBlockingViolations(page, label);
}

for (const theme of THEMES) {
  for (const path of ['/landing', '/login', '/register', '/nowhere', '/parent/observer']) {
    suite.test(`${path} (${theme}) has no serious or critical violations`, async ({ page }) => {
      await useTheme(page, theme);
      await page.goto(path, { waitUntil: 'networkidle' });
      await check(page, `${path} (${theme})`);
    });
  }
}

async function signInAs(page, server, role, name) {
  const email = await newAccount(server, role, name, PASSWORD);
  await signIn(page, email, PASSWORD);
  return email;
}

/** Opens the entries `from` to `to` (exclusive) of a section menu in turn and checks each. */
async function checkSections(page, menu, label, from = 0, to = Infinity) {
  const entries = menu.getByRole('button');
  await entries.first().waitFor();
  const count = Math.min(to, await entries.count());
  for (let i = from; i < count; i++) {
    const entry = entries.nth(i);
    const name = (await entry.textContent()).trim();
    await entry.click();
    await check(page, `${label}, section "${name}"`);
  }
}

/** Opens the notification panel, checks it, and closes it again. */
async function checkNotificationPanel(page, label) {
  await page.getByRole('button', { name: 'Obvestila' }).first().click();
  await page.getByRole('dialog', { name: 'Obvestila' }).waitFor();
  await check(page, `${label}, notification panel`);
  await page.keyboard.press('Escape');
}

const sectionMenu = (page) => page.getByRole('navigation', { name: 'Razdelki' });

for (const theme of THEMES) {
  // The other student sections are checked with the dashboard's own tests.
  suite.test(
    `the student's video, community and analytics sections and the bell (${theme})`,
    async ({ page, server }) => {
      await useTheme(page, theme);
      await signInAs(page, server, 'STUDENT', 'Ana Axe');
      await expectPath(page, '/dashboard/student');
      const label = `student (${theme})`;
      for (const name of ['Video', 'Skupnost', 'Analitika']) {
        await sectionMenu(page).getByRole('button', { name }).click();
        await check(page, `${label}, section "${name}"`);
      }
      await checkNotificationPanel(page, label);
    },
  );

  // The teacher's thirteen sections in three parts, each part within a test's time.
  for (const [from, to] of [
    [0, 5],
    [5, 9],
    [9, Infinity],
  ]) {
    suite.test(
      `the teacher's sections ${from + 1}–${to === Infinity ? 'last' : to} (${theme})`,
      async ({ page, server }) => {
        await useTheme(page, theme);
        await signInAs(page, server, 'TEACHER', 'Tine Axe');
        await expectPath(page, '/dashboard/teacher');
        await checkSections(page, sectionMenu(page), `teacher (${theme})`, from, to);
      },
    );
  }

  suite.test(`the teacher's bell and new course dialog (${theme})`, async ({ page, server }) => {
    await useTheme(page, theme);
    await signInAs(page, server, 'TEACHER', 'Tine Axe');
    await expectPath(page, '/dashboard/teacher');
    const label = `teacher (${theme})`;
    await checkNotificationPanel(page, label);
    await sectionMenu(page).getByRole('button', { name: 'Tečaji' }).click();
    await page.getByRole('button', { name: 'Nov tečaj' }).click();
    await page.getByRole('dialog', { name: 'Ustvari nov tečaj' }).waitFor();
    await check(page, `${label}, new course dialog`);
  });

  // The administration's sections in two parts, each well within a test's time.
  for (const [from, to] of [
    [0, 4],
    [4, Infinity],
  ]) {
    suite.test(
      `the administration's sections from ${from + 1} (${theme})`,
      async ({ page, server }) => {
        server.setAdminPages(true);
        await useTheme(page, theme);
        await signInAs(page, server, 'ADMIN', 'Ada Axe');
        await expectPath(page, '/admin');
        const menu = page.getByRole('navigation', { name: 'Admin razdelki' });
        await checkSections(page, menu, `admin (${theme})`, from, to);
      },
    );
  }

  suite.test(
    `the account list with every role's badge and its dialog, and the settings (${theme})`,
    async ({ page, server }) => {
      server.setAdminPages(true);
      await useTheme(page, theme);
      for (const role of ['STUDENT', 'TEACHER', 'PARENT']) {
        await newAccount(server, role, `Axe ${role}`, PASSWORD);
      }
      await signInAs(page, server, 'ADMIN', 'Ada Axe');
      await expectPath(page, '/admin');
      const label = `admin (${theme})`;
      await page.goto('/admin/users');
      await page.getByTestId('account-card').first().waitFor();
      await check(page, `${label}, /admin/users`);
      await page.getByRole('button', { name: 'Dodaj uporabnika' }).click();
      await page.getByRole('dialog').waitFor();
      await check(page, `${label}, new account dialog`);
      await page.keyboard.press('Escape');
      await page.goto('/admin/settings');
      await page
        .getByRole('button', { name: /Shrani/ })
        .first()
        .waitFor();
      await check(page, `${label}, /admin/settings`);
    },
  );

  suite.test(
    `the parent portal's tabs with a linked child, and the bell (${theme})`,
    async ({ page, context, server }) => {
      server.setAdminPages(true);
      const childEmail = await newAccount(server, 'STUDENT', 'Tim Axe', PASSWORD);
      const parentEmail = await newAccount(server, 'PARENT', 'Pia Axe', PASSWORD);
      // The school links the child to the parent.
      await signInAs(page, server, 'ADMIN', 'Link Admin');
      await expectPath(page, '/admin');
      const accounts = (await api(page, 'GET', '/api/admin/users')).body;
      const child = accounts.find((a) => a.email === childEmail);
      const parent = accounts.find((a) => a.email === parentEmail);
      const linked = await api(page, 'PUT', `/api/admin/users/${child.id}`, {
        name: child.name,
        email: child.email,
        role: 'STUDENT',
        parentIds: [parent.id],
      });
      if (linked.status !== 200) throw new Error(`linking answered ${linked.status}`);
      await context.clearCookies();

      await useTheme(page, theme);
      await page.goto('/login');
      await signIn(page, parentEmail, PASSWORD);
      await expectPath(page, '/parent-portal');
      await page.getByRole('button', { name: /Tim Axe/ }).waitFor();
      const label = `parent (${theme})`;
      const tabs = page.getByRole('tab');
      for (let i = 0; i < (await tabs.count()); i++) {
        await tabs.nth(i).click();
        await check(page, `${label}, tab "${(await tabs.nth(i).textContent()).trim()}"`);
      }
      await checkNotificationPanel(page, label);
    },
  );
}

suite.test('the narrow teacher menu (dark)', async ({ page, server }) => {
  await page.setViewportSize(PHONE);
  await useTheme(page, 'dark');
  await signInAs(page, server, 'TEACHER', 'Tara Narrow');
  await expectPath(page, '/dashboard/teacher');
  await check(page, 'teacher, phone');
  await page.getByRole('button', { name: 'Meni' }).click();
  await page.getByRole('dialog', { name: 'Meni' }).waitFor();
  await check(page, 'teacher, phone, menu drawer');
});

suite.test(
  'the chat, video and linked-student pages on a phone (dark)',
  async ({ page, server }) => {
    await page.setViewportSize(PHONE);
    await useTheme(page, 'dark');
    await signInAs(page, server, 'STUDENT', 'Sam Narrow');
    await expectPath(page, '/dashboard/student');
    for (const path of ['/ai-chat', '/video', '/dashboard/linked-student']) {
      await page.goto(path, { waitUntil: 'networkidle' });
      await check(page, `${path}, phone`);
    }
  },
);
