// The AI assistant in the browser, with the stand-in Ollama server as the AI service: the dashboard's
// streamed chat and its history, a teacher saving AI settings with a key, and the material page's
// answers drawn from the material.
import assert from 'node:assert/strict';
import { createSuite } from '../lib/harness.mjs';
import { api, expectPath, newAccount, signIn } from '../lib/flows.mjs';
import { openSection, PASSWORD, signInNewStudent } from '../lib/student.mjs';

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

suite.test(
  "a teacher's saved API key never reaches the browser again",
  async ({ page, server }) => {
    await signIn(page, await newAccount(server, 'TEACHER', 'Mojca Kovač', PASSWORD), PASSWORD);
    await expectPath(page, '/dashboard/teacher');
    const openSettings = async () => {
      await page
        .getByRole('navigation', { name: 'Razdelki' })
        .getByRole('button', { name: 'Orodja' })
        .click();
      await page.getByRole('button', { name: 'Odpri nastavitve' }).click();
      return page.getByTestId('ai-settings');
    };
    let form = await openSettings();
    const key = 'sk-e2e-very-secret-key';
    await form.getByLabel('API Key').fill(key);
    await form.getByRole('button', { name: 'Save Settings' }).click();
    await form.waitFor({ state: 'detached' });

    const answers = [];
    page.on('response', async (response) => {
      if (response.url().includes('/ai-settings')) answers.push(await response.text());
    });
    await page.reload();
    form = await openSettings();
    await form.getByLabel('API Key').waitFor();
    await page.waitForFunction(
      () =>
        (document.querySelector('#ai-api-key') instanceof HTMLInputElement
          ? document.querySelector('#ai-api-key').value
          : '') !== '',
    );
    assert.equal(await page.locator('#ai-api-key').inputValue(), '********');
    assert.ok(answers.length > 0 && answers.every((text) => !text.includes(key)));
  },
);

suite.test(
  'the material page answers a typed question from the material and names it',
  async ({ page, context, server }) => {
    const teacher = await newAccount(server, 'TEACHER', 'Mojca Kovač', PASSWORD);
    const student = await newAccount(server, 'STUDENT', 'Lara Novak', PASSWORD, { teacher });
    await signIn(page, teacher, PASSWORD);
    await expectPath(page, '/dashboard/teacher');
    const course = await api(page, 'POST', '/api/courses', {
      title: 'Biologija 8',
      description: 'Celice',
    });
    const courseId = course.body.id;
    const material = await api(page, 'POST', '/api/materials', {
      title: 'Fotosinteza',
      type: 'text',
      content: 'Rastline v kloroplastih iz svetlobe naredijo sladkor.',
      courseId,
    });
    const enrolled = await api(page, 'POST', '/api/course-members', { courseId, email: student });
    assert.ok(enrolled.status < 300, `enrolled: ${enrolled.status}`);

    await context.clearCookies();
    await signIn(page, student, PASSWORD);
    await expectPath(page, '/dashboard/student');
    const pagePath = `/dashboard/student/courses/${courseId}/materials/${material.body.id}`;
    await page.goto(pagePath);
    await page.getByRole('heading', { name: 'Fotosinteza' }).waitFor();
    await page.getByLabel('Vprašanje o gradivu').fill('Kaj nastane v kloroplastih?');
    await page.getByRole('button', { name: 'Vprašaj' }).click();

    const conversation = page.getByTestId('learning-conversation');
    const answer = conversation.getByTestId('chat-message').filter({ hasText: 'AI Pomočnik' });
    await answer.getByText('Viri:', { exact: false }).waitFor();
    const text = await answer.locator('p').textContent();
    assert.ok(text.includes('Razloži kot 5-letniku: Kaj nastane v kloroplastih?'), text);
    assert.ok(text.includes('\n\nViri:\n- Fotosinteza ('), text);
    const link = answer.getByRole('link', { name: pagePath });
    assert.equal(await link.getAttribute('href'), pagePath);
  },
);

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
