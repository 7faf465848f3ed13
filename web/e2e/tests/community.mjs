// The community section with two students at once: live study rooms over the real-time channel.
import assert from 'node:assert/strict';
import { assertNoBlockingViolations } from '../lib/axe.mjs';
import { PHONE } from '../lib/browser.mjs';
import { createSuite } from '../lib/harness.mjs';
import { openSection, signInNewStudent } from '../lib/student.mjs';

const suite = createSuite();
export default suite;

/** A second student in a browser context of their own (closed with the test's context). */
async function secondStudent(context, server, name) {
  const other = await context.browser().newContext({ baseURL: server.baseUrl });
  other.setDefaultTimeout(15_000);
  context.on('close', () => void other.close());
  const page = await other.newPage();
  await signInNewStudent(page, server, name);
  return page;
}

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
