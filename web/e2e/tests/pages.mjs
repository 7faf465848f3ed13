import assert from 'node:assert/strict';
import { createSuite } from '../lib/harness.mjs';
import { expectPath, expectText } from '../lib/flows.mjs';

const suite = createSuite();
export default suite;

suite.test('"/" redirects to the landing page', async ({ page, server }) => {
  const answer = await fetch(`${server.baseUrl}/`, { redirect: 'manual' });
  assert.ok([301, 302, 303, 307, 308].includes(answer.status), `status ${answer.status}`);
  assert.match(answer.headers.get('location') ?? '', /\/landing$/);

  await page.goto('/');
  await expectPath(page, '/landing');
  await page.getByRole('region', { name: 'AI Learning Kestrin hero section' }).waitFor();
  await expectText(page, 'vaš mojster učenja, ki se prilagaja vam');
  assert.equal(await page.title(), 'Tavrel');
});

suite.test('landing buttons lead to sign-in and registration', async ({ page }) => {
  await page.goto('/landing');
  await page.getByRole('link', { name: 'Začnite brezplačno' }).click();
  await expectPath(page, '/login');
  await page.goto('/landing');
  await page.getByRole('link', { name: 'Začni učiti zdaj' }).click();
  await expectPath(page, '/register');
  await page.getByRole('heading', { name: 'Join Tavrel' }).waitFor();
});

suite.test('the avatar switches to thinking and back every 3 seconds', async ({ page }) => {
  // The page's clock stands still and is moved by the test: the switch is seen without waiting.
  const start = new Date('2026-01-05T08:00:00Z').getTime();
  await page.clock.install({ time: start });
  await page.goto('/landing');
  const avatar = page.getByRole('img', { name: 'AI Learning Kestrin avatar - animated AI mentor' });
  await avatar.waitFor();
  await page.clock.pauseAt(start + 3_600_000);
  const thinking = () => avatar.getAttribute('data-thinking');
  const before = await thinking();
  await page.clock.runFor(3000);
  assert.notEqual(await thinking(), before);
  await page.clock.runFor(3000);
  assert.equal(await thinking(), before);
});

suite.test('an unknown path answers 404 and shows the not-found page', async ({ page }) => {
  const response = await page.goto('/no-such-page');
  assert.equal(response?.status(), 404);
  await page.getByRole('heading', { name: '404 - Page Not Found' }).waitFor();
  await expectText(page, 'Could not find requested resource');
  await page.getByRole('link', { name: 'Return Home' }).click();
  await expectPath(page, '/landing');
});

suite.test('a footer link without a page ends on the not-found page', async ({ page }) => {
  await page.goto('/landing');
  await page.getByRole('link', { name: 'Cenik' }).click();
  await page.getByRole('heading', { name: '404 - Page Not Found' }).waitFor();
});

suite.test(
  'pages load only from this server and log no errors',
  async ({ page, server, consoleErrors }) => {
    const foreign = [];
    page.on('request', (request) => {
      const url = request.url();
      if (!url.startsWith(server.baseUrl) && !url.startsWith('data:')) foreign.push(url);
    });
    for (const path of ['/landing', '/login', '/register']) {
      await page.goto(path, { waitUntil: 'networkidle' });
    }
    assert.deepEqual(foreign, []);
    assert.deepEqual(consoleErrors, []);
    const fonts = await page.evaluate(async () => {
      await document.fonts.ready;
      return [...document.fonts].filter((f) => f.status === 'loaded').map((f) => f.family);
    });
    assert.ok(
      fonts.some((family) => family.includes('Geist')),
      `loaded fonts: ${fonts}`,
    );
  },
);

suite.test('hashed assets are cached for long, the page itself is not', async ({ server }) => {
  const html = await fetch(`${server.baseUrl}/login`);
  assert.equal(html.status, 200);
  assert.match(html.headers.get('cache-control') ?? '', /no-cache|no-store/);
  const script = (await html.text()).match(/src="(\/assets\/[^"]+\.js)"/)?.[1];
  assert.ok(script, 'index.html names a hashed script');
  const asset = await fetch(`${server.baseUrl}${script}`, {
    headers: { 'Accept-Encoding': 'gzip' },
  });
  assert.equal(asset.status, 200);
  assert.match(asset.headers.get('content-type') ?? '', /javascript/);
  assert.match(asset.headers.get('cache-control') ?? '', /max-age=\d{6,}/);
});
