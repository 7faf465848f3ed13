import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { DESKTOP, launchBrowser, PHONE, settled } from './lib/browser.mjs';
import { api, newAccount, signIn } from './lib/flows.mjs';
import { startServer } from './lib/server.mjs';
import { startConferenceStandIn } from './lib/conference-standin.mjs';
const here = path.dirname(fileURLToPath(import.meta.url));
const webDir = path.resolve(here, '..');
const out = '/tmp/shots';
const conference = await startConferenceStandIn();
process.env.JITSI_HOST = conference.host;
const server = await startServer({ bin: path.resolve(webDir, process.env.TAVREL_SERVER_BIN), webRoot: path.join(webDir, 'dist'), logFile: '/tmp/shots/server.log' });
const browser = await launchBrowser();
try {
  const pw = 'watch and learn 42';
  const t = await newAccount(server, 'TEACHER', 'Marko Predavatelj', pw);
  const s = await newAccount(server, 'STUDENT', 'Vida Gledalka', pw);
  for (const [vp, name] of [[DESKTOP, 'desktop'], [PHONE, 'phone']]) {
    const ctx = await browser.newContext({ baseURL: server.baseUrl, viewport: vp });
    const page = await ctx.newPage();
    await signIn(page, t, pw);
    await page.waitForURL((u) => u.pathname.startsWith('/dashboard'));
    if (name === 'desktop') {
      const c = await api(page, 'POST', '/api/courses', { title: 'Biologija', description: '' });
      await api(page, 'POST', '/api/course-members', { courseId: c.body.id, email: s });
      await api(page, 'POST', '/api/materials/video', { title: 'Fotosinteza', courseId: c.body.id, url: 'https://media.example.org/a.mp4', duration: 65, description: 'Kako rastline delajo hrano' });
      await api(page, 'POST', '/api/materials/video', { title: 'Vprašanja v živo', courseId: c.body.id, isLive: true, description: 'Ura vprašanj' });
    }
    await page.goto('/video'); await settled(page); await page.waitForTimeout(800);
    await page.screenshot({ path: `${out}/video-hub-${name}.png`, fullPage: true });
    await page.getByRole('button', { name: 'Create Video' }).click(); await page.waitForTimeout(500);
    await page.screenshot({ path: `${out}/video-create-${name}.png` });
    await page.keyboard.press('Escape');
    const vids = await api(page, 'GET', '/api/materials/video');
    console.log(JSON.stringify(vids.body).slice(0, 400));
    const live = (vids.body.videos ?? vids.body).find?.((v) => v.meetingId || v.isLive);
    if (live?.meetingId) { await page.goto(`/video/meeting/${live.meetingId}`); await page.waitForTimeout(1500); await page.screenshot({ path: `${out}/meeting-${name}.png` }); }
    await ctx.close();
  }
} finally { await browser.close(); await server.stop(); await conference.stop(); }
