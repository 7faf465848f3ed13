// Study tools against the server's study endpoints: flashcard review, focus sessions and practice
// tests. A server without one of those endpoints fails these tests (see requireEndpoint).
import assert from 'node:assert/strict';
import { createSuite } from '../lib/harness.mjs';
import { makeDeck, openSection, requireEndpoint, signInNewStudent } from '../lib/student.mjs';

const suite = createSuite();
export default suite;

suite.test(
  'a student makes a deck of cards, reviews the due ones and sees the count fall',
  async ({ page, server }) => {
    await signInNewStudent(page, server);
    await requireEndpoint(page, 'GET', '/api/flashcards/review');
    await openSection(page, 'Vadba');
    const tool = page.getByTestId('flashcards');
    await tool.getByText('Ni še kartic za ponavljanje').waitFor();

    await tool.getByRole('button', { name: 'Nov komplet' }).click();
    const newDeck = page.getByRole('dialog', { name: 'Nov komplet kartic' });
    await newDeck.getByLabel('Naslov').fill('Biologija');
    await newDeck.getByLabel('Predmet').fill('Naravoslovje');
    await newDeck.getByRole('button', { name: 'Ustvari komplet' }).click();
    await newDeck.waitFor({ state: 'hidden' });
    const deck = tool.getByTestId('flashcard-deck').filter({ hasText: 'Biologija' });
    await deck.getByTestId('deck-card-count').getByText('0').waitFor();

    await deck.getByRole('button', { name: 'Uredi kartice: Biologija' }).click();
    const editor = page.getByRole('dialog', { name: 'Biologija' });
    for (const [front, back] of [
      ['Kaj je fotosinteza?', 'Pretvorba svetlobe v kemijsko energijo.'],
      ['Kje poteka dihanje celice?', 'V mitohondrijih.'],
    ]) {
      await editor.getByLabel('Vprašanje (sprednja stran)').fill(front);
      await editor.getByLabel('Odgovor (zadnja stran)').fill(back);
      await editor.getByRole('button', { name: 'Dodaj kartico' }).click();
      await editor.getByRole('listitem').filter({ hasText: front }).waitFor();
    }
    await page.keyboard.press('Escape');
    await deck.getByTestId('deck-card-count').getByText('2').waitFor();

    await tool.getByTestId('due-count').getByText('2 kartic za ponovitev').waitFor();
    await tool.getByRole('button', { name: 'Začni ponavljanje' }).click();
    const review = tool.getByTestId('review-card');
    await review.getByText('Biologija • 1 / 2').waitFor();
    await review
      .getByTestId('review-time')
      .getByText(/^[12]:\d\d$/)
      .waitFor();
    assert.equal(await review.getByRole('button', { name: 'Dobro' }).count(), 0);
    await review.getByTestId('card-face').click();
    await review.getByText('Klikni za naslednjo kartico').waitFor();
    await review.getByRole('button', { name: 'Dobro' }).click();

    await review.getByText('Biologija • 2 / 2').waitFor();
    await tool.getByTestId('due-count').getByText('1 kartic za ponovitev').waitFor();
    await review.getByTestId('card-face').click();
    await review.getByRole('button', { name: 'Perfektno' }).click();
    await review.waitFor({ state: 'detached' });
    await tool.getByTestId('due-banner').waitFor({ state: 'detached' });
  },
);

suite.test(
  'a review runs from the keyboard alone: each card has the focus, its ratings a Tab away',
  async ({ page, server }) => {
    await signInNewStudent(page, server);
    await makeDeck(page, 'Zgodovina', 2);
    await openSection(page, 'Vadba');
    const tool = page.getByTestId('flashcards');
    await tool.getByTestId('due-count').getByText('2 kartic za ponovitev').waitFor();
    const focused = () =>
      page.evaluate(() => {
        const element = document.activeElement;
        return element?.dataset.testid || element?.textContent?.trim() || element?.tagName;
      });

    await tool.getByRole('button', { name: 'Začni ponavljanje' }).focus();
    await page.keyboard.press('Enter');
    const review = tool.getByTestId('review-card');
    for (const position of ['1 / 2', '2 / 2']) {
      await review.getByText(`Zgodovina • ${position}`).waitFor();
      assert.equal(await focused(), 'card-face', `card ${position} has the focus`);
      await page.keyboard.press('Enter');
      await review.getByText('Klikni za naslednjo kartico').waitFor();
      assert.equal(await focused(), 'card-face');
      // The ratings follow the card: "Dobro" (with the wait it gives under it) is the third stop.
      let presses = 0;
      while (!(await focused()).startsWith('Dobro') && presses < 5) {
        await page.keyboard.press('Tab');
        presses += 1;
      }
      assert.equal(presses, 3, 'three Tab presses from the card to "Dobro"');
      await page.keyboard.press('Enter');
    }
    await review.waitFor({ state: 'detached' });
    assert.equal(await focused(), 'flashcards', 'the finished review hands focus to the tool');
  },
);

suite.test('a focus session run to its end shows in the history', async ({ page, server }) => {
  await page.clock.install();
  await signInNewStudent(page, server);
  await requireEndpoint(page, 'POST', '/api/focus/music', { type: 'lofi', duration: 15 });
  await openSection(page, 'Orodja');
  const focus = page.getByTestId('focus-mode');

  const choose = async (label, option) => {
    await focus.getByRole('combobox', { name: label }).click();
    await page.getByRole('option', { name: option, exact: true }).click();
  };
  await choose('Duration (minutes)', '15 min');
  await choose('Music Type', 'Ambient');
  await choose('Pomodoro Cycles', '1 cycle');
  await focus.getByRole('button', { name: 'Start Focus Mode' }).click();

  await focus.getByTestId('focus-phase').getByText('Focus 1/1').waitFor();
  await focus.getByTestId('focus-time').getByText('15:00').waitFor();
  await page.getByText('Focus Mode Active').waitFor();
  await page.clock.runFor(60_000);
  await focus.getByTestId('focus-time').getByText('14:00').waitFor();
  await page.clock.runFor(14 * 60_000);

  await focus.getByRole('button', { name: 'Start Focus Mode' }).waitFor();
  await page.getByText('Focus Mode Active').waitFor({ state: 'detached' });
  const history = focus.getByTestId('focus-history');
  await history.getByText('15 min').first().waitFor();
  await history.getByText('ambient • 1 cycles').first().waitFor();
  await history.getByText('Completed').first().waitFor();
});

suite.test(
  'a generated practice test is answered, submitted and graded',
  async ({ page, server }) => {
    await signInNewStudent(page, server);
    await requireEndpoint(page, 'GET', '/api/students/fake-tests');
    await openSection(page, 'Vadba');
    const tool = page.getByTestId('fake-test-generator');
    await tool.getByText('No practice tests yet. Generate your first test below!').waitFor();

    await tool.getByLabel('Subject').fill('Matematika');
    await tool.getByLabel('Topic').fill('Ulomki');
    await tool.getByRole('combobox', { name: 'Grade Level' }).click();
    await page.getByRole('option', { name: '7th Grade' }).click();
    await tool.getByRole('button', { name: 'Generate Practice Test' }).click();

    const test = tool.getByTestId('practice-test');
    await test.getByText('Practice Test: Matematika - Ulomki').waitFor();
    const submit = test.getByRole('button', { name: 'Submit Test' });
    assert.equal(await submit.isDisabled(), true);
    for (const group of await test.getByRole('radiogroup').all()) {
      await group.getByRole('radio').first().check();
    }
    for (const field of await test.getByRole('textbox').all()) await field.fill('3/4');
    await submit.click();

    const result = tool.getByTestId('practice-test-result');
    await result.getByText('Test Results').waitFor();
    // Questions without an answer key (the sample question) are not graded.
    assert.match(
      await result.getByTestId('result-grade').textContent(),
      /^(Grade [1-5]|Not graded)$/,
    );
    assert.match(await result.getByTestId('result-score').textContent(), /^\d+\/\d+$/);
    await result.getByText('Question Review').waitFor();
    await result.getByRole('button', { name: 'Take Another Test' }).click();

    // The list shows the test with its latest result when the section opens again.
    await openSection(page, 'Pregled');
    await openSection(page, 'Vadba');
    const row = tool.getByTestId('practice-test-row').filter({ hasText: 'Matematika - Ulomki' });
    await row.getByTestId('latest-score').waitFor();
    await row.getByRole('button', { name: 'Retake' }).click();
    await tool.getByText('Practice Test: Matematika - Ulomki').waitFor();
  },
);
