// A teacher's day in the browser: a course, a student added by e-mail, a PDF material the student
// opens, a new student account that signs in, and a generated test the student finds assigned.
import assert from 'node:assert/strict';
import { PHONE } from '../lib/browser.mjs';
import { expectPath, expectText, signIn, uniqueEmail } from '../lib/flows.mjs';
import { createSuite } from '../lib/harness.mjs';
import { swipe } from '../lib/student.mjs';

const suite = createSuite();
export default suite;

const PASSWORD = 'teach well 42';
const PDF = Buffer.from(
  '%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n' +
    '2 0 obj << /Type /Pages /Kids [] /Count 0 >> endobj\ntrailer << /Root 1 0 R >>\n%%EOF\n',
);

/** `teacher` (an e-mail) makes that teacher responsible for a new student, as an administrator does. */
async function newAccount(server, role, name, teacher) {
  const email = uniqueEmail(role.toLowerCase());
  await server.createUser({ email, name, role, password: PASSWORD, teacher });
  return email;
}

async function signInTeacher(page, server, existing) {
  const email = existing ?? (await newAccount(server, 'TEACHER', 'Mojca Kovač'));
  await signIn(page, email, PASSWORD);
  await expectPath(page, '/dashboard/teacher');
  await page.getByRole('heading', { name: 'Pregled' }).waitFor();
  return email;
}

const menu = (page) => page.getByRole('navigation', { name: 'Razdelki' });

/** JSON requests from the page, with its cookies, as the screens send them; any failure throws. */
function post(page, requests) {
  return page.evaluate(async (requests) => {
    const answers = [];
    for (const [path, body] of requests) {
      const response = await fetch(path, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify(body),
      });
      if (!response.ok) throw new Error(`${path}: ${response.status}`);
      answers.push(await response.json());
    }
    return answers;
  }, requests);
}

suite.test(
  'a teacher runs a course, a student and a test end to end',
  async ({ page, context, server }) => {
    // The school made the teacher responsible for the pupil: the teacher enrolls them directly.
    const teacher = await newAccount(server, 'TEACHER', 'Mojca Kovač');
    const pupil = await newAccount(server, 'STUDENT', 'Jan Horvat', teacher);
    await signInTeacher(page, server, teacher);
    await expectText(page, 'Dobrodošli, Mojca Kovač! Tukaj je pregled vašega učnega okolja.');

    // A course.
    await menu(page).getByRole('button', { name: 'Tečaji' }).click();
    await expectText(page, 'Ni tečajev');
    await page.getByRole('button', { name: 'Nov tečaj' }).click();
    await page.getByLabel('Naslov tečaja').fill('Biologija 7');
    await page.getByLabel('Opis tečaja').fill('Celice in tkiva');
    await page.getByRole('button', { name: 'Ustvari tečaj' }).click();
    await page.getByTestId('course-card').filter({ hasText: 'Biologija 7' }).waitFor();

    // The header's search finds the new course, beside the bell.
    await page.getByRole('banner').getByRole('button', { name: 'Obvestila' }).waitFor();
    await page
      .getByRole('banner')
      .getByRole('button', { name: /Search/ })
      .click();
    await page.getByRole('textbox', { name: 'Search' }).fill('Biolog');
    await page.getByRole('list', { name: 'Search results' }).getByText('Biologija 7').waitFor();
    await page.keyboard.press('Escape');

    await page.getByTestId('course-card').filter({ hasText: 'Biologija 7' }).click();

    // The student, added by e-mail on the course page.
    await page.getByLabel('Email učenca').fill('nobody.' + pupil);
    await page.getByRole('button', { name: 'Dodaj člana' }).click();
    await expectText(page, 'Uporabnik z tem emailom ne obstaja.');
    await page.getByLabel('Email učenca').fill(pupil);
    await page.getByRole('button', { name: 'Dodaj člana' }).click();
    await expectText(page, 'Član uspešno dodan!');
    await page.getByRole('cell', { name: pupil }).waitFor();

    // A PDF material uploaded as a file.
    await page.getByLabel('Naslov gradiva').fill('Zgradba celice');
    await page.getByRole('button', { name: 'Datoteka' }).click();
    await page.getByLabel('Izberi datoteko').setInputFiles({
      name: 'celica.pdf',
      mimeType: 'application/pdf',
      buffer: PDF,
    });
    await page.getByText('Izbrana datoteka: celica.pdf').waitFor();
    await page.getByRole('button', { name: 'Dodaj gradivo' }).click();
    await expectText(page, 'Gradivo dodano.');
    await page.getByText('Zgradba celice (pdf):').waitFor();

    // A student account of the teacher's own.
    await page.getByRole('button', { name: '← Nazaj na seznam tečajev' }).click();
    await menu(page).getByRole('button', { name: 'Učenci' }).click();
    const created = uniqueEmail('created');
    await page.getByRole('button', { name: 'Dodaj učenca' }).first().click();
    await page.getByLabel('Email').fill(created);
    await page.getByLabel('Ime in priimek').fill('Ana Novak');
    await page.getByLabel('Geslo').fill(PASSWORD);
    await page.getByRole('dialog').getByRole('button', { name: 'Dodaj učenca' }).click();
    await page.getByTestId('student-card').filter({ hasText: created }).waitFor();

    // A generated test for the enrolled student.
    await menu(page).getByRole('button', { name: 'Orodja' }).click();
    await page.getByRole('button', { name: 'Odpri generator' }).click();
    const generator = page.getByRole('dialog');
    await generator.getByRole('checkbox', { name: 'Jan Horvat' }).click();
    await generator.getByText('1 student selected').waitFor();
    await generator.getByLabel('Subject').fill('Biologija');
    await generator.getByLabel('Topic').fill('Celica');
    await generator.getByRole('combobox', { name: 'Grade Level' }).click();
    await page.getByRole('option', { name: '7th Grade' }).click();
    await generator.getByRole('button', { name: 'Generate Test for 1 Student' }).click();
    await generator.getByText('Generated Test Preview').waitFor();
    await generator.getByText('Biologija - Celica • Grade 7', { exact: false }).waitFor();
    await generator.getByRole('button', { name: 'Assign Test' }).click();
    await generator.getByText('Generated Test Preview').waitFor({ state: 'detached' });

    // The enrolled student sees the course, opens the PDF and finds the test.
    await context.clearCookies();
    await signIn(page, pupil, PASSWORD);
    await expectPath(page, '/dashboard/student');
    const materials = await page.evaluate(async () => (await fetch('/api/materials')).json());
    const pdf = materials.find((m) => m.title === 'Zgradba celice');
    assert.ok(pdf, 'the student sees the course material');
    assert.equal(pdf.type, 'pdf');
    const opened = await page.request.get(pdf.url);
    assert.equal(opened.status(), 200);
    assert.equal(opened.headers()['content-type'], 'application/pdf');
    assert.equal(opened.headers()['x-content-type-options'], 'nosniff');
    assert.deepEqual(await opened.body(), PDF);
    await page
      .getByRole('navigation', { name: 'Razdelki' })
      .getByRole('button', { name: 'Vadba' })
      .click();
    await page.getByText('Biologija - Celica').waitFor();

    // The account the teacher made signs in.
    await context.clearCookies();
    await signIn(page, created, PASSWORD);
    await expectPath(page, '/dashboard/student');
  },
);

suite.test('a teacher uploads a 5 MB PDF as a course material', async ({ page, server }) => {
  await signInTeacher(page, server);
  await post(page, [['/api/courses', { title: 'Fizika 8', description: 'Sile in gibanje' }]]);
  await menu(page).getByRole('button', { name: 'Tečaji' }).click();
  await page.getByTestId('course-card').filter({ hasText: 'Fizika 8' }).click();

  // A browser sends a file with its length: 5 MB is over the ordinary body limit, under the upload limit.
  const big = Buffer.concat([PDF, Buffer.alloc(5 * 1000 * 1000 - PDF.length, 0x20)]);
  await page.getByLabel('Naslov gradiva').fill('Učbenik fizike');
  await page.getByRole('button', { name: 'Datoteka' }).click();
  await page.getByLabel('Izberi datoteko').setInputFiles({
    name: 'ucbenik.pdf',
    mimeType: 'application/pdf',
    buffer: big,
  });
  await page.getByText('Izbrana datoteka: ucbenik.pdf').waitFor();
  const answer = page.waitForResponse(
    (response) =>
      response.url().endsWith('/api/materials') && response.request().method() === 'POST',
  );
  await page.getByRole('button', { name: 'Dodaj gradivo' }).click();
  const created = await answer;
  assert.equal(created.status(), 201);
  await expectText(page, 'Gradivo dodano.');
  await page.getByText('Učbenik fizike (pdf):').waitFor();

  // The stored file may be framed by the site's own pages: the browser's PDF viewer shows it there.
  const { url } = await created.json();
  const viewer = page.waitForEvent('framenavigated', {
    predicate: (frame) => frame.url().startsWith('chrome-extension://'),
    timeout: 15000,
  });
  await page.evaluate((src) => {
    const frame = document.createElement('iframe');
    frame.title = 'PDF';
    frame.src = src;
    document.body.append(frame);
  }, url);
  await viewer;
});

suite.test(
  'a teacher invites one student and shares the join code with another; each joins by their own act',
  async ({ page, context, server }) => {
    const teacher = await newAccount(server, 'TEACHER', 'Mojca Kovač');
    const invited = await newAccount(server, 'STUDENT', 'Iva Povabljena');
    const joiner = await newAccount(server, 'STUDENT', 'Jure Kodnik');
    await signInTeacher(page, server, teacher);
    await menu(page).getByRole('button', { name: 'Tečaji' }).click();
    await page.getByRole('button', { name: 'Nov tečaj' }).click();
    await page.getByLabel('Naslov tečaja').fill('Fizika 9');
    await page.getByRole('button', { name: 'Ustvari tečaj' }).click();
    await page.getByTestId('course-card').filter({ hasText: 'Fizika 9' }).click();

    // Not responsible for the student, the teacher's "add" is an invitation.
    await page.getByLabel('Email učenca').fill(invited);
    await page.getByRole('button', { name: 'Dodaj člana' }).click();
    await expectText(page, 'Povabilo poslano. Učenec bo član, ko ga sprejme.');
    const sent = page.getByRole('list', { name: 'Poslana povabila' });
    await sent.getByText('Iva Povabljena').waitFor();
    await sent.getByText('čaka na odgovor').waitFor();
    assert.equal(await page.getByRole('cell', { name: invited }).count(), 0);

    await page.getByRole('button', { name: 'Ustvari kodo' }).click();
    const code = (await page.getByTestId('course-join-code').innerText()).trim();
    assert.match(code, /^[A-Z0-9]{8}$/);

    // The invited student accepts on their dashboard; the course is theirs.
    await context.clearCookies();
    await signIn(page, invited, PASSWORD);
    await expectPath(page, '/dashboard/student');
    await page.goto('/dashboard/student?section=learning');
    const invitations = page.getByRole('list', { name: 'Povabila v tečaje' });
    const invitation = invitations.getByRole('listitem').filter({ hasText: 'Fizika 9' });
    await invitation.getByText('Povabil(a): Mojca Kovač').waitFor();
    await invitation.getByRole('button', { name: 'Sprejmi' }).click();
    await expectText(page, 'Nimate odprtih povabil.');
    await page.getByText('Fizika 9', { exact: true }).waitFor();

    // The other student types the shared code (as people type it) and joins.
    await context.clearCookies();
    await signIn(page, joiner, PASSWORD);
    await expectPath(page, '/dashboard/student');
    await page.goto('/dashboard/student?section=learning');
    await page.getByLabel('Koda tečaja').fill(` ${code.toLowerCase()} `);
    await page.getByRole('button', { name: 'Pridruži se' }).click();
    await expectText(page, 'Vpisani ste v tečaj "Fizika 9".');
    await page.getByText('Fizika 9', { exact: true }).waitFor();
    await page.getByLabel('Koda tečaja').fill('WRONG123');
    await page.getByRole('button', { name: 'Pridruži se' }).click();
    await expectText(page, 'Tečaja s to kodo ni.');
  },
);

suite.test(
  'students and visitors are kept off the teacher dashboard',
  async ({ page, context, server }) => {
    await page.goto('/dashboard/teacher');
    await expectPath(page, '/login');
    const email = await newAccount(server, 'STUDENT', 'Lina');
    await signIn(page, email, PASSWORD);
    await expectPath(page, '/dashboard/student');
    await page.goto('/dashboard/teacher');
    await expectPath(page, '/dashboard/student');
    await context.clearCookies();
  },
);

suite.test(
  'on a phone the bottom bar, drawer and swipes switch sections',
  async ({ page, server }) => {
    await page.setViewportSize(PHONE);
    await signInTeacher(page, server);
    const bar = page.getByRole('navigation', { name: 'Spodnja vrstica' });
    const labels = await bar.getByRole('button').allInnerTexts();
    assert.deepEqual(
      labels.map((text) => text.trim()),
      ['Pregled', 'Tečaji', 'Vpisovanje', 'Gradiva', 'Učenci', 'Več'],
    );
    await bar.getByRole('button', { name: 'Več' }).click();
    const drawer = page.getByRole('dialog');
    assert.equal(await drawer.getByRole('navigation').getByRole('button').count(), 8);
    await drawer.getByRole('button', { name: 'Orodja' }).click();
    await page.getByRole('heading', { name: 'Orodja' }).waitFor();
    await swipe(page, 'main', -200);
    await page.getByRole('heading', { name: 'Pregled' }).waitFor();
    await swipe(page, 'main', 200);
    await page.getByRole('heading', { name: 'Orodja' }).waitFor();
  },
);

suite.test(
  'a teacher sees an idle student flagged from real activity and nudges them into the bell',
  async ({ page, context, server }) => {
    const teacher = await newAccount(server, 'TEACHER', 'Mojca Kovač');
    const idle = await newAccount(server, 'STUDENT', 'Tilen Zaspan', teacher);
    const busy = await newAccount(server, 'STUDENT', 'Maja Pridna', teacher);

    // Maja studies today: one reviewed flashcard.
    await signIn(page, busy, PASSWORD);
    await expectPath(page, '/dashboard/student');
    const [deck] = await post(page, [
      ['/api/flashcards/decks', { title: 'Kemija', subject: 'Kemija' }],
    ]);
    const [card] = await post(page, [
      [`/api/flashcards/decks/${deck.id}/cards`, { front: 'NaCl?', back: 'Sol' }],
    ]);
    await post(page, [['/api/flashcards/review/submit', { reviewId: card.reviewId, quality: 4 }]]);

    // Both in the teacher's course, whose task fell due yesterday.
    await context.clearCookies();
    await signInTeacher(page, server, teacher);
    const [course] = await post(page, [
      ['/api/courses', { title: 'Kemija 8', description: 'Snovi' }],
    ]);
    const yesterday = new Date(Date.now() - 24 * 3600 * 1000).toISOString().slice(0, 10);
    await post(page, [
      ['/api/course-members', { courseId: course.id, email: idle }],
      ['/api/course-members', { courseId: course.id, email: busy }],
      [
        '/api/course-tasks',
        { courseId: course.id, title: 'Poročilo', description: '', dueDate: yesterday },
      ],
    ]);

    await menu(page).getByRole('button', { name: 'AI Nudges' }).click();
    const flagged = page.getByTestId('struggling-student');
    await flagged.filter({ hasText: 'Tilen Zaspan' }).waitFor();
    assert.equal(await flagged.count(), 1, 'only the idle student is flagged');
    await flagged.getByText('Visoka prioriteta').waitFor();
    await flagged
      .getByText('Zamujene naloge: 1, brez aktivnosti v zadnjih 7 dneh', { exact: false })
      .waitFor();

    await flagged.getByRole('button', { name: 'Pošlji Nudge' }).click();
    const dialog = page.getByRole('dialog', { name: 'Pošlji Nudge - Tilen Zaspan' });
    await dialog.getByRole('combobox', { name: 'Izberi predlogo' }).click();
    await page.getByRole('option', { name: 'Opomnik za naloge' }).click();
    const message = dialog.getByLabel('Sporočilo');
    assert.match(await message.inputValue(), /zapadlo/);
    await message.fill('Tilen, poročilo je zapadlo včeraj. Oddaj ga do petka!');
    await dialog.getByRole('button', { name: 'Pošlji Nudge' }).click();
    await dialog.waitFor({ state: 'detached' });

    // The tools section's risk radar names him too.
    await menu(page).getByRole('button', { name: 'Orodja' }).click();
    const hub = page.getByTestId('intervention-hub');
    await hub.getByText('Tilen Zaspan').waitFor();
    await page
      .getByTestId('ai-insights')
      .getByText('Likely to fall further behind on course tasks')
      .waitFor();

    await context.clearCookies();
    await signIn(page, idle, PASSWORD);
    await expectPath(page, '/dashboard/student');
    await page.getByRole('button', { name: 'Obvestila' }).click();
    await page.getByText('Tilen, poročilo je zapadlo včeraj. Oddaj ga do petka!').waitFor();
  },
);

suite.test('plagiarism settings a teacher saves survive a reload', async ({ page, server }) => {
  await signInTeacher(page, server);
  const openSection = () =>
    menu(page).getByRole('button', { name: 'Detektor plagiatorstva' }).click();
  await openSection();
  const summary = page.getByTestId('detection-settings');
  await summary.getByText('Below 60% originality').waitFor();

  await page.getByRole('button', { name: 'Settings' }).click();
  const dialog = page.getByRole('dialog', { name: 'Plagiarism Detector Settings' });
  await dialog.getByRole('switch', { name: 'Web content' }).click();
  await dialog.getByLabel('Auto-flag threshold (originality %)').fill('45');
  await dialog.getByRole('button', { name: 'Save' }).click();
  await dialog.waitFor({ state: 'detached' });

  await page.reload();
  await openSection();
  await summary.getByText('Below 45% originality').waitFor();
  await page.getByRole('button', { name: 'Settings' }).click();
  assert.equal(await dialog.getByRole('switch', { name: 'Web content' }).isChecked(), false);
  assert.equal(await dialog.getByRole('switch', { name: 'Academic databases' }).isChecked(), true);
});

suite.test(
  'a session that ends while a post is being written keeps the text through signing in again',
  async ({ page, context, server }) => {
    const email = await signInTeacher(page, server);
    await post(page, [['/api/courses', { title: 'Fizika 9', description: '' }]]);
    const openForum = async () => {
      await menu(page).getByRole('button', { name: 'Tečaji' }).click();
      await page.getByTestId('course-card').filter({ hasText: 'Fizika 9' }).click();
      return {
        title: page.getByLabel('Naslov teme'),
        content: page.getByLabel('Vsebina sporočila'),
      };
    };
    let forum = await openForum();
    await forum.title.fill('Laboratorijska vaja');
    await forum.content.fill('Prinesite zaščitna očala.');

    // The session ends (here: its cookie goes); posting finds out and sends the user to sign in.
    await context.clearCookies();
    await page.getByRole('button', { name: 'Objavi' }).click();
    await page.getByTestId('session-ended').waitFor();
    assert.match(new URL(page.url()).search, /^\?next=%2Fdashboard%2Fteacher/);
    await page.getByLabel('Email Address').fill(email);
    await page.getByLabel('Password', { exact: true }).fill(PASSWORD);
    await page.getByRole('button', { name: 'Sign In' }).click();
    await expectPath(page, '/dashboard/teacher');

    forum = await openForum();
    assert.equal(await forum.title.inputValue(), 'Laboratorijska vaja');
    assert.equal(await forum.content.inputValue(), 'Prinesite zaščitna očala.');
    await page.getByRole('button', { name: 'Objavi' }).click();
    await expectText(page, 'Sporočilo uspešno dodano!');
    assert.equal(await forum.title.inputValue(), '');
    await page.getByText('Laboratorijska vaja').first().waitFor();
  },
);

suite.test('a teacher plans a unit with objectives and a material', async ({ page, server }) => {
  await signInTeacher(page, server);
  const [course] = await post(page, [['/api/courses', { title: 'Matematika 8', description: '' }]]);
  await menu(page).getByRole('button', { name: 'Načrtovalnik kurikuluma' }).click();
  await page.getByRole('heading', { name: 'Curriculum Planner' }).waitFor();
  await expectText(page, 'No units yet. Add a unit to start planning.');

  const addUnit = async (title, start, end) => {
    await page.getByRole('button', { name: 'Add Unit' }).click();
    const dialog = page.getByRole('dialog', { name: 'Add Curriculum Unit' });
    await dialog.getByLabel('Unit Title').fill(title);
    if (start) await dialog.getByLabel('Start Date').fill(start);
    if (end) await dialog.getByLabel('End Date').fill(end);
    await dialog.getByRole('button', { name: 'Create Unit' }).click();
    await dialog.waitFor({ state: 'detached' });
    await expectText(page, 'Unit created');
  };
  await addUnit('Algebra', '2026-09-01', '2026-10-15');
  await addUnit('Geometrija');
  const unit = (name) =>
    page.getByTestId('curriculum-unit').filter({ has: page.getByText(name, { exact: true }) });
  await unit('Algebra').getByText('2026-09-01 – 2026-10-15').waitFor();

  // Objectives: saved on one unit, and shown again when that unit is chosen in the dialog.
  await unit('Algebra').getByRole('button', { name: 'Set Goals' }).click();
  const goals = page.getByRole('dialog', { name: 'Set Learning Objectives' });
  await goals.getByLabel('Learning Objectives').fill('Reši linearne enačbe');
  await goals.getByRole('button', { name: 'Save' }).click();
  await goals.waitFor({ state: 'detached' });
  await expectText(page, 'Learning objectives saved');
  await unit('Geometrija').getByRole('button', { name: 'Set Goals' }).click();
  assert.equal(await goals.getByLabel('Learning Objectives').inputValue(), '');
  await goals.getByRole('combobox', { name: 'Unit' }).click();
  await page.getByRole('option', { name: 'Algebra' }).click();
  assert.equal(await goals.getByLabel('Learning Objectives').inputValue(), 'Reši linearne enačbe');
  await goals.getByRole('button', { name: 'Cancel' }).click();

  // A material and a quiz made from the unit count on it.
  await unit('Algebra').getByRole('button', { name: 'Add Material' }).click();
  await unit('Algebra').getByText('1 materials').waitFor();
  await unit('Algebra').getByRole('button', { name: 'Create Quiz' }).click();
  const quiz = page.getByRole('dialog', { name: 'Create Quiz for Unit' });
  assert.equal(await quiz.getByLabel('Title').inputValue(), 'Algebra - Quiz');
  await quiz.getByRole('combobox', { name: 'Course' }).click();
  await page.getByRole('option', { name: course.title }).click();
  await quiz.getByRole('button', { name: 'Create', exact: true }).click();
  await quiz.waitFor({ state: 'detached' });
  await unit('Algebra').getByText('1 quizzes').waitFor();
  await unit('Geometrija').getByText('0 materials').waitFor();

  // What was planned is stored: after a reload the unit keeps its days, objectives and material.
  await page.reload();
  await menu(page).getByRole('button', { name: 'Načrtovalnik kurikuluma' }).click();
  await unit('Algebra').getByText('1 materials').waitFor();
  await page.getByRole('button', { name: 'Adjust Timeline' }).click();
  const timeline = page.getByRole('dialog', { name: 'Adjust Timeline' });
  assert.equal(await timeline.getByLabel('Start').first().inputValue(), '2026-09-01');
  assert.equal(await timeline.getByLabel('End').first().inputValue(), '2026-10-15');
});
