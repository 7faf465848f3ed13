import assert from 'node:assert/strict';
import { createSuite } from '../lib/harness.mjs';
import {
  expectPath,
  expectText,
  register,
  registerByApi,
  session,
  signIn,
  uniqueEmail,
} from '../lib/flows.mjs';

const suite = createSuite();
export default suite;

const PASSWORD = 'correct horse 42';

suite.test(
  'a student registers, is sent to sign-in, and lands on the student dashboard',
  async ({ page }) => {
    const email = uniqueEmail('student');
    // Typed with blanks and capitals: stored trimmed and lower-cased.
    await register(page, {
      name: '  Lara Novak ',
      email: `  ${email.toUpperCase()} `,
      password: PASSWORD,
    });
    await page.getByRole('heading', { name: 'Registration Successful!' }).waitFor();
    await expectText(page, 'Redirecting to login page...');
    await expectPath(page, '/login');

    await signIn(page, email, PASSWORD);
    await expectPath(page, '/dashboard/student');
    await page.getByRole('heading', { name: 'Pregled', level: 1 }).waitFor();
    const current = await session(page);
    assert.equal(current.user.email, email);
    assert.equal(current.user.role, 'STUDENT');
  },
);

suite.test(
  'a teacher registers, signs in once an administrator approves, and lands on the teacher dashboard',
  async ({ page, server }) => {
    const email = uniqueEmail('teacher');
    await register(page, { name: 'Marko Kovač', email, password: PASSWORD, role: 'Teacher' });
    await page.getByRole('heading', { name: 'Registration Successful!' }).waitFor();
    await page.getByText('you can sign in once yours is approved', { exact: false }).waitFor();
    await page.getByRole('link', { name: 'Sign in here' }).click();
    await expectPath(page, '/login');
    await signIn(page, email, PASSWORD);
    await page.getByText('waiting for an administrator to approve it', { exact: false }).waitFor();
    assert.equal(new URL(page.url()).pathname, '/login');

    // An administrator approves the request in the user list.
    server.setAdminPages(true);
    const admin = uniqueEmail('approver');
    await server.createUser({ email: admin, name: 'Ada Admin', role: 'ADMIN', password: PASSWORD });
    await signIn(page, admin, PASSWORD);
    await expectPath(page, '/admin');
    await page.goto('/admin/users');
    const requests = page.getByRole('list', { name: 'Zahteve za učiteljske račune' });
    const row = requests.getByRole('listitem').filter({ hasText: email });
    await row.getByRole('button', { name: 'Odobri' }).click();
    await row.waitFor({ state: 'detached' });
    await page.context().clearCookies();

    await signIn(page, email, PASSWORD);
    await expectPath(page, '/dashboard/teacher');
    await expectText(page, 'Dobrodošli, Marko Kovač! Tukaj je pregled vašega učnega okolja.');
    await expectText(page, 'Učitelj');
  },
);

suite.test('a parent lands on the parent portal', async ({ page, server }) => {
  const email = uniqueEmail('parent');
  await server.createUser({ email, name: 'Maja Horvat', role: 'PARENT', password: PASSWORD });
  await signIn(page, email, PASSWORD);
  await expectPath(page, '/parent-portal');
  await page.getByRole('heading', { name: 'No Students Linked' }).waitFor();
});

suite.test(
  'an administrator signing in lands on the administration home',
  async ({ page, server }) => {
    const email = uniqueEmail('admin');
    await server.createUser({ email, name: 'Ada Admin', role: 'ADMIN', password: PASSWORD });
    await signIn(page, email, PASSWORD);
    await expectPath(page, '/admin');
    assert.equal((await session(page)).user.role, 'ADMIN');
  },
);

suite.test('a wrong password shows one message and keeps the form', async ({ page, server }) => {
  const email = uniqueEmail('wrongpw');
  await server.createUser({ email, name: 'Wrong Pw', role: 'STUDENT', password: PASSWORD });
  await signIn(page, email, 'not the password');
  await expectText(page, 'Invalid email or password. Please try again.');
  assert.equal(new URL(page.url()).pathname, '/login');
  assert.equal(await page.getByLabel('Email Address').inputValue(), email);
  assert.equal(await session(page), null);

  // Addresses are compared without regard to capitals or surrounding spaces: the same account.
  await page.getByLabel('Email Address').fill(`  ${email.toUpperCase()} `);
  await page.getByLabel('Password', { exact: true }).fill(PASSWORD);
  await page.getByRole('button', { name: 'Sign In' }).click();
  await expectPath(page, '/dashboard/student');
  assert.equal((await session(page)).user.email, email);
});

suite.test(
  'registration checks the passwords first and refuses a used address',
  async ({ page, server }) => {
    await page.goto('/register');
    await page.getByLabel('Full Name').fill('Short Pw');
    await page.getByLabel('Email Address').fill(uniqueEmail('short'));
    await page.getByLabel('Password', { exact: true }).fill('abcde');
    await page.getByLabel('Confirm Password').fill('abcde');
    await page.getByRole('button', { name: 'Create Account' }).click();
    await expectText(page, 'Password must be at least 6 characters long');

    await page.getByLabel('Confirm Password').fill('abcdX');
    await page.getByRole('button', { name: 'Create Account' }).click();
    await expectText(page, 'Passwords do not match');

    const taken = uniqueEmail('taken');
    await registerByApi(server.baseUrl, { email: taken, name: 'First', password: PASSWORD });
    await register(page, { name: 'Second', email: taken, password: PASSWORD });
    await expectText(page, 'Registration failed. Email might already be in use.');
  },
);

suite.test('signing out from a role page ends the session', async ({ page, server }) => {
  const email = uniqueEmail('signout');
  await server.createUser({ email, name: 'Sign Out', role: 'STUDENT', password: PASSWORD });
  await signIn(page, email, PASSWORD);
  await expectPath(page, '/dashboard/student');
  await page.getByRole('button', { name: 'Odjava', exact: true }).click();
  await expectPath(page, '/landing');
  assert.equal(await session(page), null);
  await page.goto('/dashboard/student');
  await expectPath(page, '/login');
});

suite.test(
  'signing out ends this device only; signing out everywhere, once confirmed, ends every device',
  async ({ page, context, server }) => {
    const email = uniqueEmail('everywhere');
    await server.createUser({ email, name: 'Every Where', role: 'STUDENT', password: PASSWORD });
    const phoneContext = await context.browser().newContext({ baseURL: server.baseUrl });
    try {
      const phone = await phoneContext.newPage();
      await signIn(phone, email, PASSWORD);
      await expectPath(phone, '/dashboard/student');
      await signIn(page, email, PASSWORD);
      await expectPath(page, '/dashboard/student');
      await page.getByRole('button', { name: 'Odjava', exact: true }).click();
      await expectPath(page, '/landing');
      assert.equal((await session(phone)).user.email, email);

      await signIn(page, email, PASSWORD);
      await expectPath(page, '/dashboard/student');
      await page.getByRole('button', { name: 'Odjava z vseh naprav' }).click();
      const dialog = page.getByRole('dialog', { name: 'Odjava z vseh naprav?' });
      await dialog.getByRole('button', { name: 'Prekliči' }).click();
      await dialog.waitFor({ state: 'detached' });
      assert.equal((await session(page)).user.email, email);
      await page.getByRole('button', { name: 'Odjava z vseh naprav' }).click();
      await page.getByRole('button', { name: 'Odjavi me povsod' }).click();
      await expectPath(page, '/landing');
      assert.equal(await session(page), null);
      assert.equal(await session(phone), null);
    } finally {
      await phoneContext.close();
    }
  },
);

suite.test(
  'opening /register while signed in signs the user out and stays there',
  async ({ page, server }) => {
    const email = uniqueEmail('reregister');
    await server.createUser({ email, name: 'Re Register', role: 'STUDENT', password: PASSWORD });
    await signIn(page, email, PASSWORD);
    await expectPath(page, '/dashboard/student');
    await page.goto('/register');
    await page.waitForFunction(
      async () => (await (await fetch('/api/auth/session')).json()) === null,
    );
    await page.getByRole('heading', { name: 'Join Tavrel' }).waitFor();
    assert.equal(new URL(page.url()).pathname, '/register');
  },
);

suite.test('the theme choice survives a reload', async ({ page, server }) => {
  const email = uniqueEmail('theme');
  await server.createUser({ email, name: 'Theme User', role: 'STUDENT', password: PASSWORD });
  await signIn(page, email, PASSWORD);
  await expectPath(page, '/dashboard/student');
  const rootClass = () => page.evaluate(() => document.documentElement.className);
  assert.match(await rootClass(), /\blight\b/);
  const policy = await page.evaluate(async () =>
    (await fetch('/dashboard/student')).headers.get('content-security-policy'),
  );
  assert.match(policy ?? '', /default-src 'self'/, 'role pages are served with the policy');
  await page.getByRole('button', { name: 'Toggle theme' }).click();
  await page.getByRole('menuitem', { name: 'Dark' }).click();
  assert.match(await rootClass(), /\bdark\b/);
  await page.reload();
  await page.getByRole('heading', { name: 'Pregled', level: 1 }).waitFor();
  assert.match(await rootClass(), /\bdark\b/);
  assert.equal(await page.evaluate(() => localStorage.getItem('theme')), 'dark');
});
