import { fireEvent, screen, waitFor } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { TeacherFakeTestGenerator } from '@/components/teacher/teacher-fake-test-generator';
import { json, mockFetch } from '@/test/fetch-mock';
import { renderPage } from '@/test/render';
import { stubResizeObserver } from '@/test/resize-observer';

const STUDENTS = [
  { id: 's1', name: 'Ana', email: 'ana@example.com', createdAt: '' },
  { id: 's2', name: 'Bor', email: 'bor@example.com', createdAt: '' },
];
const TEST = {
  id: 't1',
  subject: 'Zgodovina',
  topic: 'Rim',
  grade: '8',
  createdAt: '',
  assignedStudents: [],
  questions: [
    { id: 'q1', type: 'multiple-choice', question: 'Kdo?', options: ['A', 'B'] },
    { id: 'q2', type: 'true-false', question: 'Res?' },
  ],
};

function setup(notice?: string) {
  stubResizeObserver();
  return mockFetch({
    'GET /api/auth/session': () => json(null),
    'GET /api/students': () => json(STUDENTS),
    'GET /api/csrf/token': () => json({ csrfToken: 'tok' }),
    'POST /api/teacher/fake-tests/generate': () => json({ test: TEST, notice }, 201),
    'POST /api/teacher/fake-tests/assign': () => json({ success: true }),
  });
}

const tick = (name: string) => fireEvent.click(screen.getByRole('checkbox', { name }));

describe('TeacherFakeTestGenerator', () => {
  it('names the count of chosen students and sends nothing with a blank subject', async () => {
    const fetch = setup();
    renderPage(<TeacherFakeTestGenerator />);
    tick(await screen.findByText('Ana').then(() => 'Ana'));
    expect(screen.getByRole('button', { name: 'Generate Test for 1 Student' })).toBeEnabled();
    tick('Bor');
    const button = screen.getByRole('button', { name: 'Generate Test for 2 Students' });
    fireEvent.change(screen.getByLabelText('Topic'), { target: { value: 'Rim' } });
    fireEvent.click(button);
    expect(fetch.paths()).not.toContain('POST /api/teacher/fake-tests/generate');
  });

  it('previews the test and assigns it to the students chosen at that moment', async () => {
    const fetch = setup();
    renderPage(<TeacherFakeTestGenerator />);
    tick(await screen.findByText('Ana').then(() => 'Ana'));
    tick('Bor');
    fireEvent.change(screen.getByLabelText('Subject'), { target: { value: 'Zgodovina' } });
    fireEvent.change(screen.getByLabelText('Topic'), { target: { value: 'Rim' } });
    // The grade chooser is a listbox; its hidden native select takes the value in tests.
    const grade = document.querySelector('select') as HTMLSelectElement;
    fireEvent.change(grade, { target: { value: '8' } });
    fireEvent.click(screen.getByRole('button', { name: 'Generate Test for 2 Students' }));
    await screen.findByText('Generated Test Preview');
    expect(screen.getByText('Zgodovina - Rim • Grade 8 • 2 questions')).toBeInTheDocument();
    expect(screen.getByText('Options: A, B')).toBeInTheDocument();
    // An unlisted type shows as an essay.
    expect(screen.getByText('Type: Essay')).toBeInTheDocument();

    tick('Bor');
    expect(screen.getByText('This test will be assigned to 1 student')).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: 'Assign Test' }));
    await waitFor(() => expect(screen.queryByText('Generated Test Preview')).toBeNull());
    const assign = fetch.requests.find((r) => r.url === '/api/teacher/fake-tests/assign');
    expect(JSON.parse(String(assign?.body))).toEqual({ testId: 't1', studentIds: ['s1'] });
    expect(assign?.headers.get('x-csrf-token')).toBe('tok');
  });

  it('says why a test holds only the sample question, and nothing when a model wrote it', async () => {
    for (const notice of [
      'No AI service answered, so this test holds only a sample question.',
      undefined,
    ]) {
      setup(notice);
      const { unmount } = renderPage(<TeacherFakeTestGenerator />);
      tick(await screen.findByText('Ana').then(() => 'Ana'));
      fireEvent.change(screen.getByLabelText('Subject'), { target: { value: 'Zgodovina' } });
      fireEvent.change(screen.getByLabelText('Topic'), { target: { value: 'Rim' } });
      fireEvent.change(document.querySelector('select') as HTMLSelectElement, {
        target: { value: '8' },
      });
      fireEvent.click(screen.getByRole('button', { name: 'Generate Test for 1 Student' }));
      await screen.findByText('Generated Test Preview');
      if (notice) expect(screen.getByRole('status')).toHaveTextContent(notice);
      else expect(screen.queryByRole('status')).toBeNull();
      unmount();
    }
  });
});
