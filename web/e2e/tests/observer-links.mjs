// Observer links in the browser: a teacher hands one out for a student of their course, a
// signed-out browser opens the read-only page with it, and it stops working once revoked.
import assert from 'node:assert/strict';
import { api, browserDialogs, expectPath, expectText, newAccount, signIn } from '../lib/flows.mjs';
import { createSuite } from '../lib/harness.mjs';

const suite = createSuite();
export default suite;

const PASSWORD = 'watch kindly 42';

const account = (server, role, name) => newAccount(server, role, name, PASSWORD);

suite.test(
  'a link made by a teacher opens the read-only page signed out until it is revoked',
  async ({ page, context, server }) => {
    // The school made the teacher responsible for the student: only such a teacher hands out links.
    const teacherEmail = await account(server, 'TEACHER', 'Tone Učitelj');
    const studentEmail = await newAccount(server, 'STUDENT', 'Olga Opazovana', PASSWORD, {
      teacher: teacherEmail,
    });
    await signIn(page, teacherEmail, PASSWORD);
    await expectPath(page, '/dashboard/teacher');
    const course = await api(page, 'POST', '/api/courses', { title: 'Zgodovina', description: '' });
    assert.equal(course.status, 201);
    const added = await api(page, 'POST', '/api/course-members', {
      courseId: course.body.id,
      email: studentEmail,
    });
    assert.ok(added.status < 300, `course-members answered ${added.status}`);

    const dialogs = browserDialogs(page);
    await page
      .getByRole('navigation', { name: 'Razdelki' })
      .getByRole('button', { name: 'Portal za starše' })
      .click();
    await page.getByRole('heading', { name: 'Parents Portal' }).waitFor();
    await expectText(page, 'No parent has access at the moment.');
    await page.getByRole('button', { name: 'Invite Parent' }).click();
    const invite = page.getByRole('dialog', { name: 'Invite Parent' });
    await invite.getByRole('button', { name: 'Send Invitation' }).click();
    assert.equal(await dialogs.next(), 'Please select a student first');
    await invite.getByLabel('Select Student').click();
    await page.getByRole('option', { name: 'Olga Opazovana' }).click();
    await invite.getByRole('button', { name: 'Send Invitation' }).click();
    const created = await dialogs.next();
    assert.match(
      created,
      /^Observer link created: http.*\/parent\/observer\?studentId=.+&token=[0-9a-f]{64}$/,
    );
    await page.keyboard.press('Escape');

    const row = page.getByRole('listitem').filter({ hasText: 'Olga Opazovana' });
    await row.getByText('Active', { exact: true }).waitFor();
    const href = await row.getByRole('link', { name: 'Open Link' }).getAttribute('href');
    assert.equal(href, created.replace(/^Observer link created: https?:\/\/[^/]+/, ''));

    // A browser without any session reads the student's progress, and nothing more.
    const outsider = await context.browser().newContext({ baseURL: server.baseUrl });
    try {
      const observer = await outsider.newPage();
      const opened = await observer.goto(href);
      assert.equal(opened.headers()['referrer-policy'], 'no-referrer');
      await observer.getByRole('heading', { name: 'Olga Opazovana' }).waitFor();
      await expectText(observer, 'Read-only observer view');
      assert.equal((await outsider.cookies()).length, 0);

      await row.getByRole('button', { name: 'Revoke' }).click();
      await row.waitFor({ state: 'detached' });
      await expectText(page, 'No parent has access at the moment.');
      await observer.reload();
      await observer.getByRole('heading', { name: 'Observer link not valid' }).waitFor();
    } finally {
      await outsider.close();
    }
  },
);
