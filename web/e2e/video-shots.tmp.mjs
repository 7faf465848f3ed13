import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { DESKTOP, launchBrowser, PHONE } from './lib/browser.mjs';
import { api, newAccount, signIn } from './lib/flows.mjs';
import { startServer } from './lib/server.mjs';
import { startConferenceStandIn } from './lib/conference-standin.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const out = path.join(here, 'artifacts', 'video-shots');
mkdirSync(out, { recursive: true });
const conf = await startConferenceStandIn();
process.env.JITSI_HOST = conf.host;
const server = await startServer({
  bin: path.resolve(here, '../../build/server/tavrel-server'),
  webRoot: path.resolve(here, '../dist'),
  logFile: path.join(out, 'server.log'),
});
const browser = await launchBrowser();
try {
  const pw = 'shots shots 42';
  const studentEmail = await newAccount(server, 'STUDENT', 'Vida Gledalka', pw);
  const teacherEmail = await newAccount(server, 'TEACHER', 'Marko Predavatelj', pw);
  for (const [label, viewport] of [['desktop', DESKTOP], ['phone', PHONE]]) {
    const ctx = await browser.newContext({ baseURL: server.baseUrl, viewport });
    const page = await ctx.newPage();
    await signIn(page, teacherEmail, pw);
    await page.waitForURL((u) => u.pathname.startsWith('/dashboard'));
    if (label === 'desktop') {
      const course = await api(page, 'POST', '/api/courses', { title: 'Biologija', description: '' });
      await api(page, 'POST', '/api/course-members', { courseId: course.body.id, email: studentEmail });
      await api(page, 'POST', '/api/materials/video', { title: 'Fotosinteza', courseId: course.body.id, url: 'https://media.example.org/a.mp4', duration: 65 });
      await api(page, 'POST', '/api/materials/video', { title: 'Vprašanja v živo', courseId: course.body.id, isLive: true, content: 'Odgovori na vprašanja pred testom.' });
    }
    await page.goto('/video');
    await page.getByText('Fotosinteza').first().waitFor();
    await page.screenshot({ path: `${out}/hub-teacher-${label}.png`, fullPage: true });
    await page.getByRole('button', { name: 'Create Video' }).click();
    await page.getByRole('dialog').waitFor();
    await page.screenshot({ path: `${out}/create-${label}.png` });
    await ctx.close();

    const sctx = await browser.newContext({ baseURL: server.baseUrl, viewport });
    const s = await sctx.newPage();
    await signIn(s, studentEmail, pw);
    await s.waitForURL((u) => u.pathname.startsWith('/dashboard'));
    await s.goto('/video');
    await s.getByText('Fotosinteza').first().waitFor();
    await s.screenshot({ path: `${out}/hub-student-${label}.png`, fullPage: true });
    await s.getByRole('button', { name: 'Play Fotosinteza' }).click();
    await s.getByRole('dialog').waitFor();
    await s.getByRole('button', { name: 'Add Note' }).click();
    await s.getByPlaceholder('Write your note here...').fill('Klorofil vpija svetlobo');
    await s.getByRole('dialog', { name: /Add Note at/ }).getByRole('button', { name: 'Add Note' }).click();
    await s.getByText('Klorofil vpija svetlobo').waitFor();
    await s.screenshot({ path: `${out}/player-${label}.png` });
    await s.keyboard.press('Escape');
    await s.getByRole('tab', { name: 'All Videos' }).click();
    await s.screenshot({ path: `${out}/all-${label}.png`, fullPage: true });
    await s.getByRole('tab', { name: 'Live Sessions' }).click();
    await s.getByRole('button', { name: 'Join Meeting' }).click();
    await s.getByText('Join Video Conference').waitFor();
    await s.screenshot({ path: `${out}/meeting-${label}.png`, fullPage: true });
    await s.getByRole('button', { name: 'Join Meeting' }).click();
    await s.getByTestId('conference-frame').locator('iframe').waitFor();
    await s.screenshot({ path: `${out}/joined-${label}.png`, fullPage: true });
    await s.getByRole('button', { name: 'Leave' }).click();
    await s.goto('/video/meeting/new');
    await s.getByText('New Video Conference').waitFor();
    await s.route('**/external_api.js', (r) => r.abort());
    await s.evaluate(() => { delete window.JitsiMeetExternalAPI; });
    await s.getByRole('button', { name: 'Join Meeting' }).click();
    await s.getByRole('alert').waitFor();
    await s.screenshot({ path: `${out}/error-${label}.png`, fullPage: true });
    await s.goto('/video/meeting/tavrel-nothing');
    await s.getByText('Meeting Not Found').waitFor({ timeout: 30000 });
    await s.screenshot({ path: `${out}/notfound-${label}.png` });
    await sctx.close();
  }
  const anon = await browser.newContext({ baseURL: server.baseUrl, viewport: DESKTOP });
  const a = await anon.newPage();
  await a.goto('/video/meeting/new');
  await a.getByText('Authentication Required').waitFor();
  await a.screenshot({ path: `${out}/signedout.png` });
} finally {
  await browser.close();
  await server.stop();
  await conf.stop();
}
