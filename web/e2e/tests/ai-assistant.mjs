// The AI assistant in the browser, with the stand-in Ollama server as the AI service: the dashboard's
// streamed chat and its history, and saving AI settings with a key.
import assert from 'node:assert/strict';
import { createSuite } from '../lib/harness.mjs';
import { openSection, signInNewStudent } from '../lib/student.mjs';

const suite = createSuite();
export default suite;

suite.test(
  'a student asks the dashboard AI, sees the answer, finds it in the history and clears it',
  async ({ page, server }) => {
    await signInNewStudent(page, server);
    await openSection(page, 'AI Pomočnik');
    const chat = page.getByTestId('ai-query-client');
    await chat.getByLabel('Vprašanje za AI').fill('Kaj je <b>fotosinteza</b>?');
    await chat.getByRole('button', { name: 'Pošlji' }).click();
    const answer = 'Reply from llama2 to 1 messages: Kaj je <b>fotosinteza</b>?';
    await chat.getByText(answer, { exact: true }).waitFor();

    await page.getByRole('tab', { name: 'Zgodovina' }).click();
    const history = page.getByTestId('ai-chat-history');
    await history.getByText('2 sporočil').waitFor();
    await history.getByText(answer, { exact: true }).waitFor();
    page.once('dialog', (dialog) => dialog.accept());
    await history.getByRole('button', { name: 'Izbriši vse' }).click();
    await history.getByText('Še nimate shranjenih pogovorov').waitFor();
  },
);

suite.test('a saved API key never reaches the browser again', async ({ page, server }) => {
  await signInNewStudent(page, server);
  await openSection(page, 'AI Pomočnik');
  await page.getByRole('button', { name: 'AI Nastavitve' }).click();
  const form = page.getByTestId('ai-settings');
  const key = 'sk-e2e-very-secret-key';
  await form.getByLabel('API Key').fill(key);
  await form.getByRole('button', { name: 'Save Settings' }).click();
  await form.waitFor({ state: 'detached' });

  const answers = [];
  page.on('response', async (response) => {
    if (response.url().includes('/ai-settings')) answers.push(await response.text());
  });
  await page.getByRole('button', { name: 'AI Nastavitve' }).click();
  await page.getByTestId('ai-settings').getByLabel('API Key').waitFor();
  await page.waitForFunction(
    () =>
      (document.querySelector('#ai-api-key') instanceof HTMLInputElement
        ? document.querySelector('#ai-api-key').value
        : '') !== '',
  );
  assert.equal(await page.locator('#ai-api-key').inputValue(), '********');
  assert.ok(answers.length > 0 && answers.every((text) => !text.includes(key)));
});

suite.test("the AI chat page lists the models of the server's Ollama", async ({ page, server }) => {
  await signInNewStudent(page, server);
  const tags = page.waitForResponse((response) => response.url().includes('/api/tags'));
  await page.goto('/ai-chat');
  const answer = await tags;
  assert.equal(new URL(answer.url()).pathname, '/api/ai/ollama/api/tags');
  assert.equal(answer.status(), 200);
  await page.getByText('Začnite pogovor z AI').waitFor();
  assert.equal(await page.getByText('Failed to load models', { exact: false }).count(), 0);
});
