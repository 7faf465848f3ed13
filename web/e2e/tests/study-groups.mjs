// Stored study groups in the browser: a teacher makes a group of two of their students, both
// students find it in their group workspace, a message one posts is there for the other, and the
// live channel marks a member who arrives as present without adding anyone.
import assert from 'node:assert/strict';
import { api, expectPath, expectText, newAccount, signIn } from '../lib/flows.mjs';
import { createSuite } from '../lib/harness.mjs';

const suite = createSuite();
export default suite;

const PASSWORD = 'groups together 7';

const account = (server, role, name) => newAccount(server, role, name, PASSWORD);

/** A signed-in student's group workspace on the linked-student dashboard. */
async function openWorkspace(page, email) {
  await signIn(page, email, PASSWORD);
  await expectPath(page, '/dashboard/student');
  await page.goto('/dashboard/linked-student');
  await page.getByRole('button', { name: 'Skupine' }).click();
  await page.getByRole('heading', { name: 'Study Groups with Roles' }).waitFor();
}

suite.test(
  'a teacher makes a group of two students, who both see it and each other’s messages',
  async ({ page, context, server }) => {
    const ana = await account(server, 'STUDENT', 'Ana Skupinska');
    const bor = await account(server, 'STUDENT', 'Bor Skupinski');
    await signIn(page, await account(server, 'TEACHER', 'Tea Mentorica'), PASSWORD);
    await expectPath(page, '/dashboard/teacher');
    const course = await api(page, 'POST', '/api/courses', { title: 'Kemija', description: '' });
    assert.equal(course.status, 201);
    for (const email of [ana, bor]) {
      const added = await api(page, 'POST', '/api/course-members', {
        courseId: course.body.id,
        email,
      });
      assert.ok(added.status < 300, `course-members answered ${added.status}`);
    }

    await page
      .getByRole('navigation', { name: 'Razdelki' })
      .getByRole('button', { name: 'Skupine' })
      .click();
    await expectText(page, 'Ni skupin');
    await page.getByRole('button', { name: 'Nova skupina' }).click();
    const create = page.getByRole('dialog', { name: 'Ustvari novo skupino' });
    await create.getByLabel('Ime skupine').fill('Kemijski krožek');
    await create.getByLabel('Opis skupine').fill('Priprave na tekmovanje');
    await create.getByLabel('Ana Skupinska').check();
    await create.getByLabel('Bor Skupinski').check();
    await create.getByRole('button', { name: 'Ustvari skupino' }).click();
    await create.waitFor({ state: 'detached' });
    const card = page.getByTestId('group-card').filter({ hasText: 'Kemijski krožek' });
    await card.getByText('3', { exact: true }).waitFor();

    // Ana finds the group among her own and writes to it.
    const anaContext = await context.browser().newContext({ baseURL: server.baseUrl });
    const borContext = await context.browser().newContext({ baseURL: server.baseUrl });
    try {
      const anaPage = await anaContext.newPage();
      await openWorkspace(anaPage, ana);
      await anaPage.getByTestId('study-group-card').filter({ hasText: 'Kemijski krožek' }).click();
      const group = anaPage.getByRole('dialog', { name: 'Kemijski krožek' });
      await group.getByRole('tab', { name: 'Members' }).click();
      const members = group.getByTestId('group-member');
      await members.filter({ hasText: 'Tea Mentorica' }).getByText('Owner').waitFor();
      await members.filter({ hasText: 'Ana Skupinska' }).getByText('You').waitFor();
      assert.equal(await members.count(), 3);
      // A plain member manages nobody.
      assert.equal(await group.getByRole('combobox').count(), 0);
      await group.getByRole('tab', { name: 'Activity' }).click();
      await group.getByLabel('Message').fill('Kdo ima zapiske s prejšnje ure?');
      await group.getByRole('button', { name: 'Send' }).click();
      await group.getByText('Kdo ima zapiske s prejšnje ure?').waitFor();

      // Bor, in a browser of his own, reads it there.
      const borPage = await borContext.newPage();
      await openWorkspace(borPage, bor);
      await borPage.getByTestId('study-group-card').filter({ hasText: 'Kemijski krožek' }).click();
      const borGroup = borPage.getByRole('dialog', { name: 'Kemijski krožek' });
      await borGroup.getByRole('tab', { name: 'Activity' }).click();
      await borGroup
        .getByTestId('group-activity')
        .filter({ hasText: 'Ana Skupinska' })
        .filter({ hasText: 'Kdo ima zapiske s prejšnje ure?' })
        .waitFor();

      // Ana's workspace, still open, marks Bor present once his connection arrives: he stays one member.
      await anaPage.getByText('Connected', { exact: true }).waitFor();
      await group.getByRole('tab', { name: 'Members' }).click();
      await members.filter({ hasText: 'Bor Skupinski' }).getByText('Online').waitFor();
      assert.equal(await members.count(), 3);
    } finally {
      await anaContext.close();
      await borContext.close();
    }
  },
);
