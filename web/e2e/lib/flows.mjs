// Steps that several end-to-end tests share, done the way a person does them in the browser.
import assert from 'node:assert/strict';

let counter = 0;
/** A fresh address for each account, so tests never collide in the shared store. */
export function uniqueEmail(prefix) {
  counter += 1;
  return `${prefix}.${Date.now().toString(36)}${counter}@example.com`;
}

export async function register(page, { name, email, password, role = 'Student' }) {
  await page.goto('/register');
  await page.getByLabel('Full Name').fill(name);
  await page.getByLabel('Email Address').fill(email);
  if (role !== 'Student') {
    await page.getByRole('combobox', { name: 'I am a' }).click();
    await page.getByRole('option', { name: role }).click();
  }
  await page.getByLabel('Password', { exact: true }).fill(password);
  await page.getByLabel('Confirm Password').fill(password);
  await page.getByRole('button', { name: 'Create Account' }).click();
}

export async function signIn(page, email, password) {
  if (!page.url().endsWith('/login')) await page.goto('/login');
  await page.getByLabel('Email Address').fill(email);
  await page.getByLabel('Password', { exact: true }).fill(password);
  await page.getByRole('button', { name: 'Sign In' }).click();
}

/** Registers through the API (the page offers only Student and Teacher). */
export async function registerByApi(baseUrl, body) {
  const response = await fetch(`${baseUrl}/api/users`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify(body),
  });
  assert.equal(response.status, 201, `registration of ${body.email} answered ${response.status}`);
}

export async function expectPath(page, pathname) {
  await page.waitForURL((url) => url.pathname === pathname, { timeout: 15_000 });
}

export async function expectText(page, text) {
  await page.getByText(text, { exact: true }).first().waitFor({ state: 'visible' });
}

export async function session(page) {
  return page.evaluate(async () => (await fetch('/api/auth/session')).json());
}

/**
 * Accepts every browser alert and confirmation of the page and hands their texts out in order.
 * One listener for the whole test, so a dialog that opens right after another is never missed
 * (a listener added after the first one closed could come too late).
 */
export function browserDialogs(page) {
  const texts = [];
  const waiting = [];
  page.on('dialog', (dialog) => {
    const text = dialog.message();
    const waiter = waiting.shift();
    if (waiter) waiter(text);
    else texts.push(text);
    dialog.accept().catch(() => {});
  });
  return {
    next: () =>
      texts.length > 0
        ? Promise.resolve(texts.shift())
        : new Promise((resolve) => waiting.push(resolve)),
  };
}

/** Runs `fn` in the page as the signed-in user: a same-origin fetch with the page's cookies. */
export function api(page, method, path, body) {
  return page.evaluate(
    async ({ method, path, body }) => {
      const response = await fetch(path, {
        method,
        headers: body ? { 'Content-Type': 'application/json' } : undefined,
        body: body ? JSON.stringify(body) : undefined,
      });
      return { status: response.status, body: await response.json().catch(() => null) };
    },
    { method, path, body },
  );
}

/**
 * Creates an account through the server's command line; returns its e-mail address. `teacher` (an
 * e-mail) makes that teacher responsible for a new student, as an administrator does: the teacher then
 * enrolls the student without an invitation.
 */
export async function newAccount(server, role, name, password, { teacher } = {}) {
  const email = uniqueEmail(role.toLowerCase());
  await server.createUser({ email, name, role, password, teacher });
  return email;
}
