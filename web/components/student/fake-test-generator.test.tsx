import { fireEvent, screen, within } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { FakeTestGenerator } from '@/components/student/fake-test-generator';
import { json, mockFetch } from '@/test/fetch-mock';
import { renderPage } from '@/test/render';

// As the server sends a test for answering: without answer keys (they come with the graded result).
const QUESTIONS = [
  {
    id: 'q1',
    type: 'multiple-choice',
    question: 'Glavno mesto Francije?',
    options: ['Lyon', 'Pariz'],
  },
  { id: 'q2', type: 'short-answer', question: 'Koliko je 3/4 + 1/4?' },
];

const SUMMARIES = [
  {
    id: 't1',
    subject: 'Geografija',
    topic: 'Evropa',
    grade: 7,
    difficulty: 'medium',
    questionsCount: 2,
    createdAt: '2025-12-14T10:00:00.000Z',
    hasResult: false,
  },
  {
    id: 't2',
    subject: 'Kemija',
    topic: 'Kisline',
    grade: 8,
    difficulty: 'hard',
    questionsCount: 9,
    createdAt: '2025-12-13T10:00:00.000Z',
    hasResult: true,
    latestScore: 7,
  },
];

function setup(submit = () => json({ result: RESULT })) {
  return mockFetch({
    'GET /api/auth/session': () => json(null),
    'GET /api/students/fake-tests': () => json(SUMMARIES),
    // Questions as JSON text, the way the store keeps them.
    'GET /api/students/fake-tests/t1': () =>
      json({ ...SUMMARIES[0], questions: JSON.stringify(QUESTIONS) }),
    'POST /api/students/fake-tests/submit': submit,
  });
}

const RESULT = {
  testId: 't1',
  score: 7,
  totalQuestions: 9,
  answers: [
    { questionId: 'q1', answer: 'Lyon', isCorrect: false, correctAnswer: 'Pariz' },
    {
      questionId: 'q2',
      answer: '1',
      isCorrect: true,
      correctAnswer: '1',
      explanation: 'Štiri četrtine so cela.',
    },
  ],
  feedback: 'Dobro.\nPonovi glavna mesta.',
  grade: '4',
};

describe('FakeTestGenerator', () => {
  it('lists tests with their latest result; a result without a grade shows red and empty brackets', async () => {
    setup();
    renderPage(<FakeTestGenerator />);
    const rows = await screen.findAllByTestId('practice-test-row');
    expect(rows).toHaveLength(2);
    expect(within(rows[0] as HTMLElement).getByRole('button', { name: 'Take Test' })).toBeVisible();
    const score = within(rows[1] as HTMLElement).getByTestId('latest-score');
    expect(score).toHaveTextContent('7/9 ()');
    expect(score.className).toContain('bg-red-100');
    expect(within(rows[1] as HTMLElement).getByRole('button', { name: 'Retake' })).toBeVisible();
  });

  it('takes a listed test, sends the option text as the answer and shows the graded result', async () => {
    const { requests } = setup();
    renderPage(<FakeTestGenerator />);
    fireEvent.click(await screen.findByRole('button', { name: 'Take Test' }));

    expect(await screen.findByText('Practice Test: Geografija - Evropa')).toBeInTheDocument();
    expect(screen.getByText('Grade 7 • 2 questions')).toBeInTheDocument();
    expect(screen.queryByTestId('practice-test-list')).toBeNull();
    const submit = screen.getByRole('button', { name: 'Submit Test' });
    fireEvent.click(screen.getByRole('radio', { name: 'Lyon' }));
    expect(submit).toBeDisabled();
    fireEvent.change(screen.getByPlaceholderText('Your answer...'), { target: { value: '1' } });
    expect(submit).toBeEnabled();
    fireEvent.click(submit);

    const result = await screen.findByTestId('practice-test-result');
    const sent = requests.find((r) => r.url === '/api/students/fake-tests/submit');
    expect(JSON.parse(String(sent?.body))).toEqual({
      testId: 't1',
      answers: { q1: 'Lyon', q2: '1' },
    });
    expect(within(result).getByTestId('result-score')).toHaveTextContent('7/9');
    expect(within(result).getByTestId('result-percent')).toHaveTextContent('78%');
    expect(within(result).getByTestId('result-grade')).toHaveTextContent('Grade 4');
    expect(within(result).getByText('Correct answer: Pariz')).toBeInTheDocument();
    expect(within(result).getByText('Explanation: Štiri četrtine so cela.')).toBeInTheDocument();
    expect(within(result).queryByText('Correct answer: 1')).toBeNull();

    fireEvent.click(within(result).getByRole('button', { name: 'Take Another Test' }));
    expect(screen.queryByTestId('practice-test-result')).toBeNull();
    expect(screen.queryByTestId('practice-test-list')).toBeNull();
  });

  it('keeps the test and its answers when grading fails', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    setup(() => json({ error: 'down' }, 500));
    renderPage(<FakeTestGenerator />);
    fireEvent.click(await screen.findByRole('button', { name: 'Take Test' }));
    fireEvent.click(await screen.findByRole('radio', { name: 'Pariz' }));
    fireEvent.change(screen.getByPlaceholderText('Your answer...'), { target: { value: '1' } });
    fireEvent.click(screen.getByRole('button', { name: 'Submit Test' }));
    await vi.waitFor(() =>
      expect(screen.getByRole('button', { name: 'Submit Test' })).toBeEnabled(),
    );
    expect(screen.getByRole('radio', { name: 'Pariz' })).toBeChecked();
    expect(screen.queryByTestId('practice-test-result')).toBeNull();
  });

  it('alerts when a listed test cannot be loaded', async () => {
    const alert = vi.spyOn(window, 'alert').mockImplementation(() => undefined);
    mockFetch({
      'GET /api/auth/session': () => json(null),
      'GET /api/students/fake-tests': () => json(SUMMARIES),
    });
    renderPage(<FakeTestGenerator />);
    fireEvent.click(await screen.findByRole('button', { name: 'Take Test' }));
    await vi.waitFor(() =>
      expect(alert).toHaveBeenCalledWith('Failed to load test. Please try again.'),
    );
  });
  describe('a generation that ends while another test is on screen', () => {
    const GENERATED = {
      id: 'g1',
      subject: 'Zgodovina',
      topic: 'Rimljani',
      grade: 7,
      createdAt: '2025-12-15T10:00:00.000Z',
      questions: [{ id: 'n1', type: 'short-answer', question: 'Kdo je bil Cezar?' }],
    };

    /** Starts a generation whose answer the test releases later. */
    async function startGeneration() {
      let release: () => void = () => undefined;
      const answered = new Promise<Response>((resolve) => {
        release = () => resolve(json(GENERATED));
      });
      mockFetch({
        'GET /api/auth/session': () => json(null),
        'GET /api/students/fake-tests': () => json(SUMMARIES),
        'GET /api/students/fake-tests/t1': () =>
          json({ ...SUMMARIES[0], questions: JSON.stringify(QUESTIONS) }),
        'POST /api/students/fake-tests/generate': () => answered,
      });
      renderPage(<FakeTestGenerator />);
      await screen.findAllByTestId('practice-test-row');
      fireEvent.change(screen.getByLabelText('Subject'), { target: { value: 'Zgodovina' } });
      fireEvent.change(screen.getByLabelText('Topic'), { target: { value: 'Rimljani' } });
      return release;
    }

    /** The grade list of the form (its open list scrolls the chosen option into view). */
    async function chooseGrade() {
      Element.prototype.scrollIntoView ??= () => undefined;
      fireEvent.click(screen.getByRole('combobox', { name: 'Grade Level' }));
      fireEvent.click(await screen.findByRole('option', { name: '7th Grade' }));
    }

    const generateButton = () => screen.getByRole('button', { name: /Generat/ });

    it.each([
      ['a test opened after the generation started', 'open-later'],
      ['the test being answered when it was asked for', 'answer-first'],
    ])('never replaces %s; the new one is offered instead', async (_name, order) => {
      const release = await startGeneration();
      if (order === 'answer-first') {
        fireEvent.click(screen.getByRole('button', { name: 'Take Test' }));
        await screen.findByTestId('practice-test');
        fireEvent.click(screen.getByRole('radio', { name: 'Pariz' }));
      }
      await chooseGrade();
      fireEvent.click(generateButton());
      await vi.waitFor(() => expect(generateButton()).toBeDisabled());
      if (order === 'open-later') {
        // The list is hidden only while a test is shown; here it is still there.
        fireEvent.click(screen.getByRole('button', { name: 'Take Test' }));
        await screen.findByTestId('practice-test');
        fireEvent.click(screen.getByRole('radio', { name: 'Pariz' }));
      }
      release();

      const ready = await screen.findByTestId('practice-test-ready');
      expect(ready).toHaveTextContent('Zgodovina - Rimljani');
      expect(screen.getByText('Practice Test: Geografija - Evropa')).toBeInTheDocument();
      expect(screen.getByRole('radio', { name: 'Pariz' })).toBeChecked();

      fireEvent.click(within(ready).getByRole('button', { name: 'Open new test' }));
      expect(await screen.findByText('Practice Test: Zgodovina - Rimljani')).toBeInTheDocument();
      expect(screen.queryByTestId('practice-test-ready')).toBeNull();
    });

    it('shows the generated test at once when nothing is being answered', async () => {
      const release = await startGeneration();
      await chooseGrade();
      fireEvent.click(generateButton());
      release();
      expect(await screen.findByText('Practice Test: Zgodovina - Rimljani')).toBeInTheDocument();
      expect(screen.queryByTestId('practice-test-ready')).toBeNull();
    });
  });
});
