// Steps shared by the student dashboard tests.
import assert from 'node:assert/strict';
import { expectPath, signIn, uniqueEmail } from './flows.mjs';

export const PASSWORD = 'study hard 42';

/** A new student account, signed in on the dashboard. */
export async function signInNewStudent(page, server, name = 'Lara Novak') {
  const email = uniqueEmail('student');
  await server.createUser({ email, name, role: 'STUDENT', password: PASSWORD });
  await signIn(page, email, PASSWORD);
  await expectPath(page, '/dashboard/student');
  await page.getByRole('heading', { name: 'Pregled', level: 1 }).waitFor();
  return email;
}

/** A second student in a browser context of their own (closed with the test's context). */
export async function secondStudent(context, server, name) {
  const other = await context.browser().newContext({ baseURL: server.baseUrl });
  other.setDefaultTimeout(15_000);
  context.on('close', () => void other.close());
  const page = await other.newPage();
  await signInNewStudent(page, server, name);
  return page;
}

/** Picks a section from the sidebar (wide) or the section row (narrow). */
export async function openSection(page, label) {
  await page
    .getByRole('navigation', { name: 'Razdelki' })
    .getByRole('button', { name: label })
    .click();
}

const probes = new Map();

/**
 * Fails the calling test when the server does not offer `method path` (404, or 405 for a method it
 * lacks): a removed endpoint is a regression, never a reason to skip. Asked once per run; the
 * answer needs a signed-in page.
 */
export async function requireEndpoint(page, method, path, body) {
  const key = `${method} ${path}`;
  if (!probes.has(key)) {
    probes.set(
      key,
      page.evaluate(
        async ({ method, path, body }) =>
          (
            await fetch(path, {
              method,
              headers: body ? { 'Content-Type': 'application/json' } : undefined,
              body: body ? JSON.stringify(body) : undefined,
            })
          ).status,
        { method, path, body },
      ),
    );
  }
  const status = await probes.get(key);
  assert.ok(status !== 404 && status !== 405, `the server has no ${key} (${status})`);
}

/** A touch swipe over `selector`, `dx` pixels sideways within a few milliseconds. */
export async function swipe(page, selector, dx) {
  await page.evaluate(
    ({ selector, dx }) => {
      const target = document.querySelector(selector);
      const rect = target.getBoundingClientRect();
      const x = rect.left + rect.width / 2 - dx / 2;
      const y = Math.min(rect.top + 200, window.innerHeight / 2);
      const touch = (clientX) =>
        new Touch({ identifier: 1, target, clientX, clientY: y, pageX: clientX, pageY: y });
      const fire = (type, clientX, list) =>
        target.dispatchEvent(
          new TouchEvent(type, {
            bubbles: true,
            cancelable: true,
            touches: list ? [touch(clientX)] : [],
            changedTouches: [touch(clientX)],
          }),
        );
      fire('touchstart', x, true);
      fire('touchmove', x + dx / 2, true);
      fire('touchend', x + dx, false);
    },
    { selector, dx },
  );
}

/** A deck with `count` cards through the API, as the deck editor makes them. */
export async function makeDeck(page, title, count) {
  await page.evaluate(
    async ({ title, count }) => {
      const post = async (path, body) => {
        const response = await fetch(path, {
          method: 'POST',
          headers: { 'Content-Type': 'application/json' },
          body: JSON.stringify(body),
        });
        if (!response.ok) throw new Error(`${path}: ${response.status}`);
        return response.json();
      };
      const deck = await post('/api/flashcards/decks', { title, subject: 'Naravoslovje' });
      for (let i = 1; i <= count; i += 1) {
        await post(`/api/flashcards/decks/${deck.id}/cards`, {
          front: `Vprašanje ${i}`,
          back: `Odgovor ${i}`,
        });
      }
    },
    { title, count },
  );
}
