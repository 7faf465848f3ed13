// The parent portal with real figures, role routing, search and the notification bell.
import assert from 'node:assert/strict';
import { createSuite } from '../lib/harness.mjs';
import { api, browserDialogs, newAccount, expectPath, signIn, uniqueEmail } from '../lib/flows.mjs';

const suite = createSuite();
export default suite;

const PASSWORD = 'portal pages 42';

const account = (server, role, name) => newAccount(server, role, name, PASSWORD);

suite.test(
  'an administrator creates a parent and links a student; the parent sees that child',
  async ({ page, context, server }) => {
    server.setAdminPages(true);
    const dialogs = browserDialogs(page);
    const childEmail = await account(server, 'STUDENT', 'Tina Child');
    const adminEmail = await account(server, 'ADMIN', 'Ada Admin');
    await signIn(page, adminEmail, PASSWORD);
    await expectPath(page, '/admin');
    await page.goto('/admin/users');

    const parentEmail = uniqueEmail('parent');
    await page.getByRole('button', { name: 'Dodaj uporabnika' }).click();
    const dialog = page.getByRole('dialog');
    await dialog.getByLabel('Ime in priimek').fill('Petra Parent');
    await dialog.getByLabel('Email').fill(parentEmail);
    await dialog.getByRole('combobox', { name: 'Vloga' }).click();
    await page.getByRole('option', { name: 'Starš' }).click();
    await dialog.getByLabel('Geslo').fill(PASSWORD);
    await dialog.getByRole('button', { name: 'Ustvari uporabnika' }).click();
    assert.equal(await dialogs.next(), 'Uporabnik Petra Parent je bil uspešno ustvarjen.');

    const card = page.getByTestId('account-card').filter({ hasText: childEmail });
    await card.getByRole('button', { name: 'Uredi' }).click();
    await page.getByRole('dialog').getByLabel('Petra Parent').check();
    await page.getByRole('button', { name: 'Posodobi uporabnika' }).click();
    assert.equal(await dialogs.next(), 'Uporabnik Tina Child je bil uspešno posodobljen.');

    // The child finishes a focus session, so the parent has a real activity to see.
    await context.clearCookies();
    await signIn(page, childEmail, PASSWORD);
    await expectPath(page, '/dashboard/student');
    const focus = await api(page, 'POST', '/api/focus/sessions', { duration: 25 });
    assert.ok(focus.status < 300, `focus session answered ${focus.status}`);

    await context.clearCookies();
    await signIn(page, parentEmail, PASSWORD);
    await expectPath(page, '/parent-portal');
    await page.getByRole('heading', { name: 'Parent Portal' }).waitFor();
    await page.getByRole('button', { name: /Tina Child/ }).waitFor();
    const students = await api(page, 'GET', '/api/parent/students');
    const figure = String(students.body[0].progress.courses);
    assert.equal((await page.getByTestId('figure-Courses Completed').textContent()).trim(), figure);
    await page.getByText('Focus session of 25 minutes').first().waitFor();
    await page.getByRole('tab', { name: 'Activities' }).click();
    await page.getByText('Activity Timeline').waitFor();
  },
);

suite.test(
  'a student sent to the teacher dashboard lands on their own',
  async ({ page, server }) => {
    const email = await account(server, 'STUDENT', 'Sara Student');
    await signIn(page, email, PASSWORD);
    await expectPath(page, '/dashboard/student');
    for (const path of ['/dashboard/teacher', '/parent-portal']) {
      await page.goto(path);
      await expectPath(page, '/dashboard/student');
    }
    assert.equal(await page.getByText('Učitelj', { exact: true }).count(), 0);
    // A path without a page is answered 404 by the server too.
    const response = await page.goto('/videos');
    assert.equal(response.status(), 404);
    await page.getByRole('heading', { name: '404 - Page Not Found' }).waitFor();
  },
);

suite.test('search finds a course and opens it', async ({ page, context, server }) => {
  const teacherEmail = await account(server, 'TEACHER', 'Tea Search');
  await signIn(page, teacherEmail, PASSWORD);
  await expectPath(page, '/dashboard/teacher');
  const title = `Astronomy ${Date.now().toString(36)}`;
  const course = await api(page, 'POST', '/api/courses', { title });
  assert.equal(course.status, 201);

  await context.clearCookies();
  const email = await account(server, 'STUDENT', 'Sam Search');
  await signIn(page, email, PASSWORD);
  await expectPath(page, '/dashboard/student');
  await page.getByRole('heading', { name: 'Pregled', level: 1 }).waitFor();
  await page.keyboard.press('Control+k');
  const dialog = page.getByRole('dialog', { name: 'Global Search' });
  await dialog.getByPlaceholder('Search courses, materials, groups...').fill(title.toUpperCase());
  await dialog.getByRole('button', { name: new RegExp(title) }).click();
  await page.waitForURL((url) => url.searchParams.get('course') === course.body.id);
  assert.equal(new URL(page.url()).pathname, '/dashboard/student');
  await page.getByRole('heading', { name: 'Učenje', level: 1 }).waitFor();
});

suite.test("a teacher's nudge appears in the student's bell", async ({ page, context, server }) => {
  const teacherEmail = await account(server, 'TEACHER', 'Tim Nudger');
  const studentEmail = await newAccount(server, 'STUDENT', 'Nina Nudged', PASSWORD, {
    teacher: teacherEmail,
  });
  await signIn(page, teacherEmail, PASSWORD);
  await expectPath(page, '/dashboard/teacher');
  // A teacher reaches only the students an administrator made them responsible for.
  const course = await api(page, 'POST', '/api/courses', { title: 'Slovenščina', description: '' });
  assert.equal(course.status, 201);
  const added = await api(page, 'POST', '/api/course-members', {
    courseId: course.body.id,
    email: studentEmail,
  });
  assert.ok(added.status < 300, `course-members answered ${added.status}`);
  const members = await api(page, 'GET', `/api/course-members?courseId=${course.body.id}`);
  const studentId = members.body.find((m) => m.student?.email === studentEmail).studentId;
  const sent = await api(page, 'POST', '/api/teacher/send-nudge', {
    studentId,
    message: 'Odlično ti gre, le tako naprej!',
    type: '',
  });
  assert.equal(sent.status, 201, `send-nudge answered ${sent.status}`);

  await context.clearCookies();
  await signIn(page, studentEmail, PASSWORD);
  await expectPath(page, '/dashboard/student');
  await page.getByRole('button', { name: 'Obvestila' }).click();
  await page.getByText('Odlično ti gre, le tako naprej!').waitFor();
});
