// Screenshots of the main pages at desktop and phone widths, for looking at the client as a person
// would. Writes e2e/artifacts/screenshots/<page>-<width>.png. Usage: npm run screenshots
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { DESKTOP, launchBrowser, PHONE, settled } from './lib/browser.mjs';
import { expectPath, register, signIn } from './lib/flows.mjs';
import { startServer } from './lib/server.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const webDir = path.resolve(here, '..');
const outDir = path.join(here, 'artifacts', 'screenshots');
const bin = path.resolve(webDir, process.env.TAVREL_SERVER_BIN ?? '../build/server/tavrel-server');
const theme = process.env.SCREENSHOT_THEME; // "dark" for the dark theme

/** Runs in the signed-in page: a deck with cards, a graded practice test, a focus session. */
async function seedStudyData() {
  const post = async (path, body) => {
    const response = await fetch(path, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify(body),
    });
    if (!response.ok) throw new Error(`${path} answered ${response.status}`);
    return response.json();
  };
  const deck = await post('/api/flashcards/decks', { title: 'Biologija', subject: 'Naravoslovje' });
  for (const [front, back, difficulty] of [
    ['Kaj je fotosinteza?', 'Pretvorba svetlobne energije v kemijsko energijo.', 'medium'],
    ['Kje v celici poteka celično dihanje?', 'V mitohondrijih.', 'easy'],
    ['Kaj prenaša dedni zapis?', 'DNK.', 'hard'],
  ]) {
    await post(`/api/flashcards/decks/${deck.id}/cards`, { front, back, difficulty });
  }
  const test = await post('/api/students/fake-tests/generate', {
    subject: 'Matematika',
    topic: 'Ulomki',
    grade: '7',
    difficulty: 'medium',
  });
  const questions = JSON.parse(test.questions);
  await post('/api/students/fake-tests/submit', {
    testId: test.id,
    answers: Object.fromEntries(questions.map((question) => [question.id, '3/4'])),
  });
  await post('/api/focus/sessions', {
    id: 'session-1',
    duration: 25,
    musicType: 'lofi',
    pomodoroCycles: 4,
  });
}

/** The teacher dashboard's sections, with a course, a student and a material made through the API. */
async function shootTeacher(label, viewport) {
  const teacher = {
    email: `mojca.${label}@example.com`,
    name: 'Mojca Kovač',
    password: 'screenshot 42',
  };
  await server.createUser({ ...teacher, role: 'TEACHER' });
  const context = await browser.newContext({ baseURL: server.baseUrl, viewport });
  if (theme) await context.addInitScript((value) => localStorage.setItem('theme', value), theme);
  const page = await context.newPage();
  await signIn(page, teacher.email, teacher.password);
  await expectPath(page, '/dashboard/teacher');
  await page.evaluate(async (suffix) => {
    const post = async (path, body) =>
      (
        await fetch(path, {
          method: 'POST',
          headers: { 'Content-Type': 'application/json' },
          body: JSON.stringify(body),
        })
      ).json();
    const course = await post('/api/courses', {
      title: 'Biologija 7',
      description: 'Celice in tkiva',
    });
    await post('/api/students', {
      email: `ana.${suffix}@example.com`,
      name: 'Ana Novak',
      password: 'screenshot 42',
    });
    // Ana in the course, whose first task fell due two days ago: the nudges and risk radar flag her.
    await post('/api/course-members', { courseId: course.id, email: `ana.${suffix}@example.com` });
    await post('/api/course-tasks', {
      courseId: course.id,
      title: 'Poročilo',
      description: 'Poročilo o vaji.',
      dueDate: new Date(Date.now() - 2 * 86400000).toISOString().slice(0, 10),
    });
    await post('/api/materials', {
      title: 'Zgradba celice',
      type: 'link',
      url: 'https://example.com/celica',
      content: 'Celica je osnovna gradbena enota živih bitij.',
      courseId: course.id,
    });
    await post('/api/course-tasks', {
      courseId: course.id,
      title: 'Esej',
      description: 'Opiši celico.',
      dueDate: '2030-05-01',
    });
  }, label);
  await page.reload();
  const shoot = async (name) => {
    await settled(page);
    const suffix = theme ? `-${theme}` : '';
    await page.screenshot({
      path: path.join(outDir, `${name}-${label}${suffix}.png`),
      fullPage: true,
    });
  };
  await shoot('teacher');
  const open = async (name) => {
    if (label === 'desktop') {
      await page
        .getByRole('navigation', { name: 'Razdelki' })
        .getByRole('button', { name, exact: true })
        .click();
    } else {
      await page.getByRole('button', { name: 'Več' }).click();
      await page.getByRole('dialog').getByRole('button', { name, exact: true }).click();
    }
  };
  for (const [section, name] of [
    ['courses', 'Tečaji'],
    ['enrollments', 'Vpisovanje'],
    ['materials', 'Gradiva'],
    ['students', 'Učenci'],
    ['analytics', 'Analitika'],
    ['tools', 'Orodja'],
  ]) {
    await open(name);
    await shoot(`teacher-${section}`);
  }
  if (label === 'desktop') {
    // Sections of the wide menu only.
    for (const [section, name] of [
      ['advanced-analytics', 'Napredna analitika'],
      ['automated-nudges', 'AI Nudges'],
      ['plagiarism', 'Detektor plagiatorstva'],
      ['curriculum-planner', 'Načrtovalnik kurikuluma'],
    ]) {
      await open(name);
      await shoot(`teacher-${section}`);
    }
    await page.getByRole('button', { name: 'Settings' }).click();
    await shoot('teacher-plagiarism-settings');
    await page.getByRole('button', { name: 'Cancel' }).click();
    await open('AI Nudges');
    await page.getByRole('button', { name: 'Pošlji Nudge' }).first().click();
    await shoot('teacher-nudge-dialog');
    await page.getByRole('button', { name: 'Prekliči' }).click();
  }
  await open('Tečaji');
  await page.getByText('Biologija 7').first().click();
  await shoot('teacher-course-page');
  await open('Orodja');
  await page.getByRole('button', { name: 'Odpri generator' }).click();
  await shoot('teacher-test-generator');
  await context.close();
}

mkdirSync(outDir, { recursive: true });
const server = await startServer({
  bin,
  webRoot: path.join(webDir, 'dist'),
  logFile: path.join(here, 'artifacts', 'screenshot-server.log'),
});
const browser = await launchBrowser();
try {
  const account = {
    email: 'lara.novak@example.com',
    name: 'Lara Novak',
    password: 'screenshot 42',
  };
  await server.createUser({ ...account, role: 'STUDENT' });
  for (const [label, viewport] of [
    ['desktop', DESKTOP],
    ['phone', PHONE],
  ]) {
    const context = await browser.newContext({ baseURL: server.baseUrl, viewport });
    if (theme) await context.addInitScript((value) => localStorage.setItem('theme', value), theme);
    const page = await context.newPage();
    const shoot = async (name, fullPage = false) => {
      await settled(page);
      const suffix = theme ? `-${theme}` : '';
      await page.screenshot({ path: path.join(outDir, `${name}-${label}${suffix}.png`), fullPage });
    };
    await page.goto('/landing');
    await shoot('landing');
    await shoot('landing-full', true);
    await page.goto('/login');
    await shoot('login');
    await page.getByLabel('Email Address').fill(account.email);
    await page.getByLabel('Password', { exact: true }).fill('wrong password');
    await page.getByRole('button', { name: 'Sign In' }).click();
    await page.getByText('Invalid email or password. Please try again.').waitFor();
    await shoot('login-error');
    await register(page, {
      name: 'Marko Kovač',
      email: `marko.${label}@example.com`,
      password: account.password,
      role: 'Teacher',
    });
    await page.getByRole('heading', { name: 'Registration Successful!' }).waitFor();
    await shoot('register-success');
    await page.goto('/register');
    await shoot('register');
    await page.goto('/no-such-page');
    await shoot('not-found');
    await signIn(page, account.email, account.password);
    await expectPath(page, '/dashboard/student');
    await page.getByRole('heading', { name: 'Pregled', level: 1 }).waitFor();
    // Study data once, through the API, so the tool screens show real rows.
    if (label === 'desktop') await page.evaluate(seedStudyData);
    await shoot('student');
    for (const [section, label] of [
      ['learning', 'Učenje'],
      ['practice', 'Vadba'],
      ['progress', 'Napredek'],
      ['ai', 'AI Pomočnik'],
      ['tools', 'Orodja'],
    ]) {
      await page
        .getByRole('navigation', { name: 'Razdelki' })
        .getByRole('button', { name: label })
        .click();
      await shoot(`student-${section}`, true);
    }
    await page
      .getByRole('navigation', { name: 'Razdelki' })
      .getByRole('button', { name: 'Vadba' })
      .click();
    await page.getByRole('button', { name: 'Začni ponavljanje' }).click();
    await page.getByTestId('card-face').click();
    await page.getByTestId('review-card').scrollIntoViewIfNeeded();
    await shoot('student-flashcard-review');
    await context.close();
    await shootTeacher(label, viewport);
  }
  console.log(`screenshots in ${outDir}`);
} finally {
  await browser.close();
  await server.stop();
}
