// A teacher's day in the browser: a course, a student added by e-mail, a PDF material the student
// opens, a new student account that signs in, and a generated test the student finds assigned.
import assert from 'node:assert/strict';
import { PHONE } from '../lib/browser.mjs';
import { expectPath, expectText, signIn, uniqueEmail } from '../lib/flows.mjs';
import { createSuite } from '../lib/harness.mjs';
import { swipe } from '../lib/student.mjs';

const suite = createSuite();
export default suite;

const PASSWORD = 'teach well 42';
const PDF = Buffer.from(
  '%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n' +
    '2 0 obj << /Type /Pages /Kids [] /Count 0 >> endobj\ntrailer << /Root 1 0 R >>\n%%EOF\n',
);

async function newAccount(server, role, name) {
  const email = uniqueEmail(role.toLowerCase());
  await server.createUser({ email, name, role, password: PASSWORD });
  return email;
}

async function signInTeacher(page, server) {
  const email = await newAccount(server, 'TEACHER', 'Mojca Kovač');
  await signIn(page, email, PASSWORD);
  await expectPath(page, '/dashboard/teacher');
  await page.getByRole('heading', { name: 'Pregled' }).waitFor();
  return email;
}

const menu = (page) => page.getByRole('navigation', { name: 'Razdelki' });

suite.test(
  'a teacher runs a course, a student and a test end to end',
  async ({ page, context, server }) => {
    const pupil = await newAccount(server, 'STUDENT', 'Jan Horvat');
    await signInTeacher(page, server);
    await expectText(page, 'Dobrodošli, Mojca Kovač! Tukaj je pregled vašega učnega okolja.');

    // A course.
    await menu(page).getByRole('button', { name: 'Tečaji' }).click();
    await expectText(page, 'Ni tečajev');
    await page.getByRole('button', { name: 'Nov tečaj' }).click();
    await page.getByLabel('Naslov tečaja').fill('Biologija 7');
    await page.getByLabel('Opis tečaja').fill('Celice in tkiva');
    await page.getByRole('button', { name: 'Ustvari tečaj' }).click();
    await page.getByTestId('course-card').filter({ hasText: 'Biologija 7' }).click();

    // The student, added by e-mail on the course page.
    await page.getByLabel('Email učenca').fill('nobody.' + pupil);
    await page.getByRole('button', { name: 'Dodaj člana' }).click();
    await expectText(page, 'Uporabnik z tem emailom ne obstaja.');
    await page.getByLabel('Email učenca').fill(pupil);
    await page.getByRole('button', { name: 'Dodaj člana' }).click();
    await expectText(page, 'Član uspešno dodan!');
    await page.getByRole('cell', { name: pupil }).waitFor();

    // A PDF material uploaded as a file.
    await page.getByLabel('Naslov gradiva').fill('Zgradba celice');
    await page.getByRole('button', { name: 'Datoteka' }).click();
    await page.getByLabel('Izberi datoteko').setInputFiles({
      name: 'celica.pdf',
      mimeType: 'application/pdf',
      buffer: PDF,
    });
    await page.getByText('Izbrana datoteka: celica.pdf').waitFor();
    await page.getByRole('button', { name: 'Dodaj gradivo' }).click();
    await expectText(page, 'Gradivo dodano.');
    await page.getByText('Zgradba celice (pdf):').waitFor();

    // A student account of the teacher's own.
    await page.getByRole('button', { name: '← Nazaj na seznam tečajev' }).click();
    await menu(page).getByRole('button', { name: 'Učenci' }).click();
    const created = uniqueEmail('created');
    await page.getByRole('button', { name: 'Dodaj učenca' }).first().click();
    await page.getByLabel('Email').fill(created);
    await page.getByLabel('Ime in priimek').fill('Ana Novak');
    await page.getByLabel('Geslo').fill(PASSWORD);
    await page.getByRole('dialog').getByRole('button', { name: 'Dodaj učenca' }).click();
    await page.getByTestId('student-card').filter({ hasText: created }).waitFor();

    // A generated test for the enrolled student.
    await menu(page).getByRole('button', { name: 'Orodja' }).click();
    await page.getByRole('button', { name: 'Odpri generator' }).click();
    const generator = page.getByRole('dialog');
    await generator.getByRole('checkbox', { name: 'Jan Horvat' }).click();
    await generator.getByText('1 student selected').waitFor();
    await generator.getByLabel('Subject').fill('Biologija');
    await generator.getByLabel('Topic').fill('Celica');
    await generator.getByRole('combobox', { name: 'Grade Level' }).click();
    await page.getByRole('option', { name: '7th Grade' }).click();
    await generator.getByRole('button', { name: 'Generate Test for 1 Student' }).click();
    await generator.getByText('Generated Test Preview').waitFor();
    await generator.getByText('Biologija - Celica • Grade 7', { exact: false }).waitFor();
    await generator.getByRole('button', { name: 'Assign Test' }).click();
    await generator.getByText('Generated Test Preview').waitFor({ state: 'detached' });

    // The enrolled student sees the course, opens the PDF and finds the test.
    await context.clearCookies();
    await signIn(page, pupil, PASSWORD);
    await expectPath(page, '/dashboard/student');
    const materials = await page.evaluate(async () => (await fetch('/api/materials')).json());
    const pdf = materials.find((m) => m.title === 'Zgradba celice');
    assert.ok(pdf, 'the student sees the course material');
    assert.equal(pdf.type, 'pdf');
    const opened = await page.request.get(pdf.url);
    assert.equal(opened.status(), 200);
    assert.equal(opened.headers()['content-type'], 'application/pdf');
    assert.equal(opened.headers()['x-content-type-options'], 'nosniff');
    assert.deepEqual(await opened.body(), PDF);
    await page
      .getByRole('navigation', { name: 'Razdelki' })
      .getByRole('button', { name: 'Vadba' })
      .click();
    await page.getByText('Biologija - Celica').waitFor();

    // The account the teacher made signs in.
    await context.clearCookies();
    await signIn(page, created, PASSWORD);
    await expectPath(page, '/dashboard/student');
  },
);

suite.test(
  'students and visitors are kept off the teacher dashboard',
  async ({ page, context, server }) => {
    await page.goto('/dashboard/teacher');
    await expectPath(page, '/login');
    const email = await newAccount(server, 'STUDENT', 'Lina');
    await signIn(page, email, PASSWORD);
    await expectPath(page, '/dashboard/student');
    await page.goto('/dashboard/teacher');
    await expectPath(page, '/dashboard/student');
    await context.clearCookies();
  },
);

suite.test(
  'on a phone the bottom bar, drawer and swipes switch sections',
  async ({ page, server }) => {
    await page.setViewportSize(PHONE);
    await signInTeacher(page, server);
    const bar = page.getByRole('navigation', { name: 'Spodnja vrstica' });
    const labels = await bar.getByRole('button').allInnerTexts();
    assert.deepEqual(
      labels.map((text) => text.trim()),
      ['Pregled', 'Tečaji', 'Vpisovanje', 'Gradiva', 'Učenci', 'Več'],
    );
    await bar.getByRole('button', { name: 'Več' }).click();
    const drawer = page.getByRole('dialog');
    assert.equal(await drawer.getByRole('navigation').getByRole('button').count(), 8);
    await drawer.getByRole('button', { name: 'Orodja' }).click();
    await page.getByRole('heading', { name: 'Orodja' }).waitFor();
    await swipe(page, 'main', -200);
    await page.getByRole('heading', { name: 'Pregled' }).waitFor();
    await swipe(page, 'main', 200);
    await page.getByRole('heading', { name: 'Orodja' }).waitFor();
  },
);
