// Stored study groups in the browser: a teacher makes a group of two of their students, both
// students find it in their group workspace, a message one posts is there for the other, and the
// live channel marks a member who arrives as present without adding anyone; a moderator sets a goal
// that its assignee completes, which both then see with the feed's entry.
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
    const teacher = await account(server, 'TEACHER', 'Tea Mentorica');
    const ana = await newAccount(server, 'STUDENT', 'Ana Skupinska', PASSWORD, { teacher });
    const bor = await newAccount(server, 'STUDENT', 'Bor Skupinski', PASSWORD, { teacher });
    await signIn(page, teacher, PASSWORD);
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

/** A teacher's group of the named new students, made through the API; answers the accounts. */
async function groupOf(page, server, title, names) {
  const teacher = await account(server, 'TEACHER', 'Tina Ciljna');
  await signIn(page, teacher, PASSWORD);
  await expectPath(page, '/dashboard/teacher');
  const course = await api(page, 'POST', '/api/courses', { title, description: '' });
  assert.equal(course.status, 201);
  const emails = [];
  for (const name of names) {
    const email = await newAccount(server, 'STUDENT', name, PASSWORD, { teacher });
    const added = await api(page, 'POST', '/api/course-members', {
      courseId: course.body.id,
      email,
    });
    assert.ok(added.status < 300, `course-members answered ${added.status}`);
    emails.push(email);
  }
  const students = await api(page, 'GET', '/api/students');
  const ids = emails.map((email) => students.body.find((s) => s.email === email).id);
  const group = await api(page, 'POST', '/api/groups', {
    name: title,
    description: '',
    memberIds: ids,
  });
  assert.equal(group.status, 201);
  return { groupId: group.body.id, emails, ids };
}

suite.test(
  'a moderator sets a goal for a member, who completes it, and both see it done',
  async ({ page, context, server }) => {
    const { groupId, emails, ids } = await groupOf(page, server, 'Fizikalni cilji', [
      'Maja Moderatorka',
      'Nik Izvajalec',
    ]);
    const [maja, nik] = emails;
    const promoted = await api(page, 'PUT', `/api/groups/${groupId}/members/${ids[0]}`, {
      role: 'moderator',
    });
    assert.equal(promoted.status, 200);

    const majaContext = await context.browser().newContext({ baseURL: server.baseUrl });
    const nikContext = await context.browser().newContext({ baseURL: server.baseUrl });
    try {
      // Maja, a moderator, adds a goal assigned to Nik.
      const majaPage = await majaContext.newPage();
      await openWorkspace(majaPage, maja);
      const majaCard = majaPage
        .getByTestId('study-group-card')
        .filter({ hasText: 'Fizikalni cilji' });
      await majaCard.getByText('0 active goals').waitFor();
      await majaCard.click();
      const group = majaPage.getByRole('dialog', { name: 'Fizikalni cilji' });
      await group.getByRole('tab', { name: 'Goals' }).click();
      await group.getByText('No goals set for this group yet').waitFor();
      await group.getByRole('button', { name: 'Add Goal' }).click();
      const add = majaPage.getByRole('dialog', { name: 'Add Goal' });
      const save = add.getByRole('button', { name: 'Add Goal' });
      assert.equal(await save.isDisabled(), true);
      await add.getByLabel('Title').fill('Rešite 5 nalog');
      await add.getByLabel('Description').fill('Naloge o gibanju');
      await add.getByLabel('Target').fill('5');
      await add.getByLabel('Deadline').fill('2099-06-30');
      await add.getByRole('checkbox', { name: 'Nik Izvajalec' }).click();
      await save.click();
      await add.waitFor({ state: 'detached' });
      const goal = group.getByTestId('group-goal').filter({ hasText: 'Rešite 5 nalog' });
      await goal.getByText('active', { exact: true }).waitFor();
      await goal.getByText('0/5').waitFor();
      await goal.getByText('Due: Jun 30, 2099').waitFor();
      await goal.getByText('Assigned to: 1 members').waitFor();

      // Nik, a plain member, adds no goals but moves his own to its target.
      const nikPage = await nikContext.newPage();
      await openWorkspace(nikPage, nik);
      const nikCard = nikPage
        .getByTestId('study-group-card')
        .filter({ hasText: 'Fizikalni cilji' });
      await nikCard.getByText('1 active goals').waitFor();
      await nikCard.click();
      const nikGroup = nikPage.getByRole('dialog', { name: 'Fizikalni cilji' });
      await nikGroup.getByRole('tab', { name: 'Goals' }).click();
      const nikGoal = nikGroup.getByTestId('group-goal').filter({ hasText: 'Rešite 5 nalog' });
      await nikGoal.waitFor();
      assert.equal(await nikGroup.getByRole('button', { name: 'Add Goal' }).count(), 0);
      const refused = await api(nikPage, 'POST', `/api/groups/${groupId}/goals`, {
        title: 'Moj cilj',
        target: 1,
        deadline: '2099-01-01T00:00:00.000Z',
      });
      assert.equal(refused.status, 403);
      assert.match(refused.body.error, /owner and moderators/);
      await nikGoal.getByLabel('Update progress').fill('5');
      await nikGoal.getByRole('button', { name: 'Save Progress' }).click();
      await nikGoal.getByText('completed', { exact: true }).waitFor();
      await nikGoal.getByText('5/5').waitFor();

      // Maja, on her next look, finds it done and in the group's feed under Nik.
      await majaPage.reload();
      await majaPage.getByRole('button', { name: 'Skupine' }).click();
      await majaCard.getByText('0 active goals').waitFor();
      await majaCard.click();
      await group.getByRole('tab', { name: 'Overview' }).click();
      await group
        .getByText('Goals Completed')
        .locator('..')
        .getByText('1', { exact: true })
        .waitFor();
      await group
        .getByTestId('group-activity')
        .filter({ hasText: 'Nik Izvajalec' })
        .filter({ hasText: 'Completed goal "Rešite 5 nalog"' })
        .waitFor();
      await group.getByRole('tab', { name: 'Goals' }).click();
      await goal.getByText('completed', { exact: true }).waitFor();
    } finally {
      await majaContext.close();
      await nikContext.close();
    }
  },
);
