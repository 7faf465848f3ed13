// The student's progress views over recorded study: honest empty states for a new student, the
// figures of real study actions after a reload, and planner sessions kept per student.
import assert from 'node:assert/strict';
import { expectPath, signIn, uniqueEmail } from '../lib/flows.mjs';
import { createSuite } from '../lib/harness.mjs';
import { openSection, PASSWORD, signInNewStudent } from '../lib/student.mjs';

const suite = createSuite();
export default suite;

/** Study actions through the API, as the tools send them: a reviewed card and a focus session. */
async function study(page) {
  await page.evaluate(async () => {
    const post = async (path, body) => {
      const response = await fetch(path, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify(body),
      });
      if (!response.ok) throw new Error(`${path}: ${response.status}`);
      return response.json();
    };
    const deck = await post('/api/flashcards/decks', { title: 'Kemija', subject: 'Naravoslovje' });
    const card = await post(`/api/flashcards/decks/${deck.id}/cards`, {
      front: 'H2O?',
      back: 'Voda',
    });
    await post('/api/flashcards/review/submit', { reviewId: card.reviewId, quality: 4 });
    await post('/api/focus/sessions', { duration: 25, musicType: 'lofi', pomodoroCycles: 1 });
  });
}

suite.test(
  'a new student sees honest empty states, never placeholders',
  async ({ page, server }) => {
    await signInNewStudent(page, server);
    const overview = page.getByTestId('own-figures');
    await overview.getByText('Še ni zabeleženih dejavnosti.', { exact: false }).waitFor();

    await openSection(page, 'Napredek');
    await page
      .getByText('No achievements yet. Start studying to unlock your first achievement!')
      .waitFor();
    await page.getByText('Ni korakov v načrtu.').waitFor();
    await page.getByText('Global percentile: -').waitFor();

    await openSection(page, 'Analitika');
    await page.getByText('Skupne točke').waitFor();
    await page.getByRole('tab', { name: 'Predlogi za učenje' }).click();
    await page.getByText('Nemate specifičnih predlogov').waitFor();
    await page.getByRole('tab', { name: 'Problematična področja' }).click();
    await page.getByText('Ni dovolj podatkov za analizo.').waitFor();
    await page.getByRole('tab', { name: 'Primerjava s sošolci' }).click();
    await page.getByText('Podatki niso na voljo').waitFor();

    for (const label of ['Pregled', 'Učenje', 'Video', 'Vadba', 'Skupnost', 'Orodja']) {
      await openSection(page, label);
      assert.equal(await page.getByText('V pripravi').count(), 0, `${label} shows a placeholder`);
    }
  },
);

suite.test(
  'after a review and a focus session the overview, Napredek and Analitika show the new figures',
  async ({ page, server }) => {
    await signInNewStudent(page, server);
    await study(page);
    await page.reload();

    // 2 points for the remembered card, 5 for 25 minutes of focus; one day of study.
    const overview = page.getByTestId('own-figures');
    await overview.getByTestId('own-Točke').getByText('7', { exact: true }).waitFor();
    await overview.getByTestId('own-Dni zapored').getByText('1', { exact: true }).waitFor();

    await openSection(page, 'Napredek');
    await page.getByText('Deep Focus').waitFor();
    await page.getByText('First Steps').waitFor();
    await page.getByText('Best: 1 days').waitFor();

    await openSection(page, 'Analitika');
    await page.getByTestId('figure-Skupne točke').getByText('7', { exact: true }).waitFor();
    await page.getByTestId('figure-Trenutni niz').getByText('1', { exact: true }).waitFor();
  },
);

suite.test(
  "a second student on the same browser sees none of the first one's planner sessions",
  async ({ page, server }) => {
    await signInNewStudent(page, server, 'Prva Dijakinja');
    await openSection(page, 'Orodja');
    const planner = page.getByTestId('study-planner');
    await planner.getByRole('button', { name: 'Add Session' }).click();
    const dialog = page.getByRole('dialog', { name: 'Schedule Study Session' });
    await dialog.getByLabel('Session title').fill('Zasebna seja');
    await dialog.getByRole('button', { name: 'Schedule' }).click();
    await planner.getByText('Zasebna seja').first().waitFor();

    await page.getByRole('button', { name: 'Odjava', exact: true }).click();
    await expectPath(page, '/landing');
    const second = uniqueEmail('student');
    await server.createUser({ email: second, name: 'Drugi', role: 'STUDENT', password: PASSWORD });
    await signIn(page, second, PASSWORD);
    await expectPath(page, '/dashboard/student');
    await openSection(page, 'Orodja');
    const own = page.getByTestId('study-planner');
    await own.getByTestId('planner-pending').getByText('0').waitFor();
    assert.equal(await own.getByText('Zasebna seja').count(), 0);
  },
);
