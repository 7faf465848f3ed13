// The community section with two students at once: live study rooms over the real-time channel.
import assert from 'node:assert/strict';
import { assertNoBlockingViolations } from '../lib/axe.mjs';
import { PHONE } from '../lib/browser.mjs';
import { createSuite } from '../lib/harness.mjs';
import { openSection, secondStudent, signInNewStudent } from '../lib/student.mjs';

const suite = createSuite();
export default suite;

function participants(page) {
  return page.getByTestId('study-room').getByTestId('study-room-participant');
}

async function expectParticipants(page, names) {
  const list = participants(page);
  await page.waitForFunction(
    (expected) =>
      JSON.stringify(
        [...document.querySelectorAll('[data-testid="study-room-participant"]')].map((li) =>
          li.textContent.trim(),
        ),
      ) === JSON.stringify(expected),
    names,
  );
  assert.equal(await list.count(), names.length);
  await page.getByTestId('study-room-count').getByText(`${names.length}/10`).waitFor();
}

suite.test(
  'a study room shows both students and their chat, and one who leaves is gone',
  async ({ page, context, server }) => {
    await signInNewStudent(page, server, 'Ana Kos');
    await openSection(page, 'Skupnost');
    await page.getByRole('button', { name: 'Ustvari učilnico' }).click();
    await expectParticipants(page, ['AAna Kos']);
    await page.getByText('Učilnica Ana Kos').waitFor();

    const bor = await secondStudent(context, server, 'Bor Zupan');
    await bor.setViewportSize(PHONE);
    await openSection(bor, 'Skupnost');
    const card = bor.getByTestId('study-room-card').filter({ hasText: 'Učilnica Ana Kos' });
    await card.getByText('1/10').waitFor();
    await card.getByRole('button', { name: 'Pridruži se' }).click();
    await expectParticipants(bor, ['AAna Kos', 'BBor Zupan']);
    await expectParticipants(page, ['AAna Kos', 'BBor Zupan']);
    await page.getByText('Bor Zupan joined the room').waitFor();

    // Blank messages are not sent; real ones reach both students, their own included.
    const input = bor.getByPlaceholder('Vpiši sporočilo...');
    await input.fill('   ');
    await input.press('Enter');
    assert.equal(await input.inputValue(), '   ');
    await input.fill('Živijo, Ana!');
    await input.press('Enter');
    await page.getByText('Bor Zupan: Živijo, Ana!').waitFor();
    await bor.getByText('Bor Zupan: Živijo, Ana!').waitFor();
    await page.getByPlaceholder('Vpiši sporočilo...').fill('Pozdravljen');
    await page.getByRole('button', { name: 'Pošlji' }).click();
    await bor.getByText('Ana Kos: Pozdravljen').waitFor();
    await assertNoBlockingViolations(page, 'an open study room');

    await bor.getByRole('button', { name: 'Zapusti' }).click();
    await expectParticipants(page, ['AAna Kos']);
    await page.getByText('A participant left the room').waitFor();
    await bor.getByTestId('study-room-list').getByText('1/10').waitFor();
    await assertNoBlockingViolations(bor, 'the study-room list');

    // Joining again and then leaving the section (no leave sent) frees the seat as well.
    await card.getByRole('button', { name: 'Pridruži se' }).click();
    await expectParticipants(page, ['AAna Kos', 'BBor Zupan']);
    await openSection(bor, 'Pregled');
    await expectParticipants(page, ['AAna Kos']);
  },
);

suite.test(
  'the live screens of a tab share one real-time connection, however often they are opened',
  async ({ page, server }) => {
    await signInNewStudent(page, server, 'Eva Horvat');
    const handshakes = [];
    page.on('request', (request) => {
      const url = new URL(request.url());
      if (url.pathname.startsWith('/socket.io/') && !url.searchParams.has('sid')) {
        handshakes.push(url.search);
      }
    });
    for (let round = 0; round < 5; round += 1) {
      await openSection(page, 'Skupnost');
      await page.getByRole('button', { name: 'Ustvari učilnico' }).waitFor();
      await page.getByRole('tab', { name: 'Peer Review' }).click();
      await page.getByRole('tab', { name: 'Skupna platna' }).click();
      await page.getByText('Connected', { exact: true }).waitFor();
      await openSection(page, 'Pregled');
    }
    assert.equal(handshakes.length, 1, `one connection opened, not ${handshakes.length}`);
  },
);

suite.test(
  'a review one student sends reaches the author at once, without its anonymous writer',
  async ({ page, context, server }) => {
    await signInNewStudent(page, server, 'Cene Breznik');
    await openSection(page, 'Skupnost');
    await page.getByRole('tab', { name: 'Peer Review' }).click();
    const own = page.getByTestId('peer-review');
    await own.getByText('Connected', { exact: true }).waitFor();
    await own.getByRole('button', { name: 'Share Work' }).click();
    const share = page.getByRole('dialog', { name: 'Share Work for Review' });
    await share.getByLabel('Title').fill('Esej o vodi');
    await share.getByLabel('Description').fill('Kroženje vode v naravi');
    await share.getByRole('button', { name: 'Share', exact: true }).click();
    await share.waitFor({ state: 'detached' });
    // The author's own work is not offered for review, but counts in the figures.
    await own.getByText('No submissions available for review').waitFor();
    await own.getByTestId('own-submission').getByText('No reviews yet.').waitFor();

    const dana = await secondStudent(context, server, 'Dana Lipar');
    await openSection(dana, 'Skupnost');
    await dana.getByRole('tab', { name: 'Peer Review' }).click();
    const list = dana.getByTestId('peer-review');
    await list.getByText('Connected', { exact: true }).waitFor();
    const row = list.getByTestId('peer-submission').filter({ hasText: 'Esej o vodi' });
    await row.getByText('Cene Breznik').waitFor();
    await row.getByRole('button', { name: 'Review' }).click();
    const dialog = dana.getByRole('dialog', { name: 'Review Submission' });
    const submit = dialog.getByRole('button', { name: 'Submit Review' });
    assert.equal(await submit.isDisabled(), true);
    await dialog.getByRole('radio', { name: '4 stars' }).click();
    await dialog.getByText('4 stars', { exact: true }).waitFor();
    await dialog.getByLabel('Comments').fill('Jasno in pregledno.');
    await dialog.getByLabel('Strengths').fill('Dobra zgradba\n\nLepi primeri');
    await dialog.getByLabel('Submit anonymously').check();
    await submit.click();
    await dialog.waitFor({ state: 'detached' });
    await row.getByText('1 reviews').waitFor();

    // The author's screen reloads on the channel's news: the review is there, its writer is not.
    const received = own.getByTestId('received-review');
    await received.getByText('Jasno in pregledno.').waitFor();
    await received.getByText('Anonymous').waitFor();
    await received.getByText('Strengths: Dobra zgradba, Lepi primeri').waitFor();
    assert.equal(await own.getByText('Dana Lipar').count(), 0);
    await assertNoBlockingViolations(page, 'peer review');
  },
);
