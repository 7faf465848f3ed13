/** Practice tests as the generator screen reads them. */

export type QuestionType = 'multiple-choice' | 'short-answer' | 'essay';

export interface Question {
  id: string;
  type: QuestionType | string;
  question: string;
  options?: string[];
  correctAnswer?: string;
  explanation?: string;
}

export interface PracticeTest {
  id: string;
  subject: string;
  topic: string;
  grade: number | string;
  difficulty?: string;
  questions: Question[] | string;
  createdAt: string;
  /** Only on a fresh generation that fell back to the sample question: why it did. */
  notice?: string;
}

export interface ShownTest extends Omit<PracticeTest, 'questions'> {
  questions: Question[];
}

export interface TestResult {
  testId: string;
  score: number;
  totalQuestions: number;
  /**
   * `isCorrect` is null for a question without an answer key: it was not graded. The key and the
   * explanation come only with the graded answers (the test sent for answering carries neither).
   */
  answers: {
    questionId: string;
    answer: string;
    isCorrect: boolean | null;
    correctAnswer?: string;
    explanation?: string;
  }[];
  feedback: string;
  /** Empty when no question of the test could be graded. */
  grade: string;
}

export interface TestSummary {
  id: string;
  subject: string;
  topic: string;
  grade: number | string;
  difficulty: string;
  questionsCount: number;
  createdAt: string;
  hasResult: boolean;
  latestScore?: number;
  latestGrade?: string;
}

/** Questions arrive as a list or as JSON text; text that doesn't parse is no questions. */
export function parseQuestions(questions: Question[] | string | null | undefined): Question[] {
  if (Array.isArray(questions)) return questions;
  if (typeof questions !== 'string') return [];
  try {
    const parsed: unknown = JSON.parse(questions);
    return Array.isArray(parsed) ? (parsed as Question[]) : [];
  } catch (error) {
    console.error('Failed to parse test questions:', error);
    return [];
  }
}

export const toShownTest = (test: PracticeTest): ShownTest => ({
  ...test,
  questions: parseQuestions(test.questions),
});

const GRADE_COLOURS: Record<string, string> = {
  '5': 'bg-green-100 text-green-800 border-green-200 dark:bg-green-950 dark:text-green-300 dark:border-green-900',
  '4': 'bg-blue-100 text-blue-800 border-blue-200 dark:bg-blue-950 dark:text-blue-300 dark:border-blue-900',
  '3': 'bg-yellow-100 text-yellow-800 border-yellow-200 dark:bg-yellow-950 dark:text-yellow-300 dark:border-yellow-900',
  '2': 'bg-orange-100 text-orange-800 border-orange-200 dark:bg-orange-950 dark:text-orange-300 dark:border-orange-900',
  '1': 'bg-red-100 text-red-800 border-red-200 dark:bg-red-950 dark:text-red-300 dark:border-red-900',
};

export const gradeColour = (grade: string | undefined) =>
  (grade && GRADE_COLOURS[grade]) || 'bg-muted text-muted-foreground border-border';

export const scorePercent = (score: number, total: number) =>
  total > 0 ? Math.round((score / total) * 100) : 0;

/** Every question needs an entry (an erased answer still counts as given). */
export const canSubmit = (answers: Record<string, string>, questionCount: number) =>
  Object.keys(answers).length >= questionCount;

export const canGenerate = (form: { subject: string; topic: string; grade: string }) =>
  !!form.subject.trim() && !!form.topic.trim() && !!form.grade;

const ORDINALS = ['1st', '2nd', '3rd'];
export const GRADE_LEVELS = Array.from({ length: 12 }, (_, index) => ({
  value: String(index + 1),
  label: `${ORDINALS[index] ?? `${index + 1}th`} Grade`,
}));

export const DIFFICULTY_LEVELS = [
  { value: 'easy', label: 'Easy' },
  { value: 'medium', label: 'Medium' },
  { value: 'hard', label: 'Hard' },
];

export const GENERATE_TIMEOUT_MS = 120_000;

/** The alert text of a failed generation: the server's `error`, else a fixed text. */
export async function generationError(response: Response): Promise<string> {
  const body = (await response.json().catch(() => null)) as { error?: unknown } | null;
  return typeof body?.error === 'string' && body.error ? body.error : 'Failed to generate test';
}
