import {
  ArrowLeft,
  CheckCircle2,
  CircleHelp,
  FileText,
  RefreshCw,
  Sparkles,
  XCircle,
} from 'lucide-react';
import { useRef, useState } from 'react';
import {
  canGenerate,
  canSubmit,
  DIFFICULTY_LEVELS,
  GRADE_LEVELS,
  gradeColour,
  type PracticeTest,
  type Question,
  scorePercent,
  type ShownTest,
  type TestResult,
  type TestSummary,
  toShownTest,
} from '@/components/student/practice-test';
import { formatSlovenianDate } from '@/components/student/flashcard-review';
import { Badge } from '@/components/ui/badge';
import { Button } from '@/components/ui/button';
import { Card, CardContent, CardDescription, CardHeader, CardTitle } from '@/components/ui/card';
import { SelectField } from '@/components/ui/select-field';
import { Input } from '@/components/ui/input';
import { Label } from '@/components/ui/label';
import { Spinner } from '@/components/ui/spinner';
import { Textarea } from '@/components/ui/textarea';
import {
  useGeneratePracticeTest,
  useLoadPracticeTest,
  usePracticeTests,
  useSubmitPracticeTest,
} from '@/hooks/useStudyTools';
import { cn } from '@/lib/utils';
import { OfflineEmpty, waitsForNetwork } from '@/components/student/offline-state';

interface GeneratorForm {
  subject: string;
  topic: string;
  grade: string;
  difficulty: string;
}

/** Generates practice tests, shows them for answering, and reads the graded result. */
export function FakeTestGenerator() {
  const tests = usePracticeTests();
  const generation = useGeneratePracticeTest();
  const loading = useLoadPracticeTest();
  const submission = useSubmitPracticeTest();
  const [form, setForm] = useState<GeneratorForm>({
    subject: '',
    topic: '',
    grade: '',
    difficulty: 'medium',
  });
  const generating = generation.isPending;
  const grading = submission.isPending;
  const [currentTest, setCurrentTest] = useState<ShownTest | null>(null);
  const [answers, setAnswers] = useState<Record<string, string>>({});
  const [testResult, setTestResult] = useState<TestResult | null>(null);
  const [showResults, setShowResults] = useState(false);
  const [showTestList, setShowTestList] = useState(true);
  // Why the generated test holds only the sample question (no AI answered), while it is shown.
  const [sampleNotice, setSampleNotice] = useState<string | null>(null);
  // The test on screen: an answer that arrives for another one (the student moved on) is dropped.
  const shownId = useRef<string | null>(null);
  // Each generation or load is numbered; only the latest one's test may be shown.
  const latestRequest = useRef(0);
  // A generated test that arrived while the student was answering another: offered, never forced.
  const [readyTest, setReadyTest] = useState<PracticeTest | null>(null);
  const answering = useRef(false);
  answering.current = Boolean(currentTest && !showResults && Object.keys(answers).length > 0);

  const show = (test: PracticeTest) => {
    shownId.current = test.id;
    setReadyTest(null);
    setCurrentTest(toShownTest(test));
    setSampleNotice(test.notice ?? null);
    setAnswers({});
    setTestResult(null);
    setShowResults(false);
    setShowTestList(false);
  };

  const dropTest = () => {
    shownId.current = null;
    setCurrentTest(null);
    setSampleNotice(null);
    setAnswers({});
    setTestResult(null);
    setShowResults(false);
  };

  const generate = () => {
    if (!canGenerate(form)) return;
    const request = ++latestRequest.current;
    generation.mutate(form, {
      onSuccess: (test) => {
        // A test opened since, or one being answered, stays; the new one waits to be opened.
        if (request !== latestRequest.current || answering.current) setReadyTest(test);
        else show(test);
      },
      onError: (error) => window.alert(error.message || 'Failed to generate test'),
    });
  };

  const takeTest = (id: string) => {
    const request = ++latestRequest.current;
    shownId.current = id;
    loading.mutate(id, {
      onSuccess: (test) => {
        if (request === latestRequest.current && shownId.current === id) show(test);
      },
      onError: () => window.alert('Failed to load test. Please try again.'),
    });
  };

  const submit = () => {
    if (!currentTest) return;
    const testId = currentTest.id;
    submission.mutate(
      { testId, answers },
      {
        onSuccess: (result) => {
          if (shownId.current !== testId) return;
          setTestResult(result);
          setShowResults(true);
        },
        onError: (error) => console.error('Failed to submit test:', error),
      },
    );
  };

  return (
    <div className="space-y-4" data-testid="fake-test-generator">
      {showTestList && (
        <TestList
          tests={tests.data}
          loading={tests.isLoading}
          offline={waitsForNetwork(tests)}
          error={tests.error}
          onTake={(id) => void takeTest(id)}
        />
      )}

      <Card className="gap-4">
        <CardHeader>
          <CardTitle className="flex items-center gap-2">
            <Sparkles aria-hidden="true" className="size-5 text-primary" />
            Fake Test Generator
          </CardTitle>
          <CardDescription>
            Generate realistic practice tests based on your materials and curriculum. Reduce test
            anxiety by practicing with school-like exams.
          </CardDescription>
        </CardHeader>
        <CardContent className="space-y-4">
          <div className="grid gap-3 sm:grid-cols-2">
            <div className="space-y-1.5">
              <Label htmlFor="test-subject">Subject</Label>
              <Input
                id="test-subject"
                placeholder="e.g., History, Mathematics, Biology"
                value={form.subject}
                onChange={(e) => setForm({ ...form, subject: e.target.value })}
              />
            </div>
            <div className="space-y-1.5">
              <Label htmlFor="test-topic">Topic</Label>
              <Input
                id="test-topic"
                placeholder="e.g., 19th Century, Algebra, Photosynthesis"
                value={form.topic}
                onChange={(e) => setForm({ ...form, topic: e.target.value })}
              />
            </div>
            <SelectField
              id="test-grade"
              label="Grade Level"
              placeholder="Select grade"
              value={form.grade}
              onChange={(grade) => setForm({ ...form, grade })}
              options={GRADE_LEVELS}
            />
            <SelectField
              id="test-difficulty"
              label="Difficulty"
              placeholder="Select difficulty"
              value={form.difficulty}
              onChange={(difficulty) => setForm({ ...form, difficulty })}
              options={DIFFICULTY_LEVELS}
            />
          </div>
          <Button className="w-full" disabled={generating} onClick={generate}>
            {generating ? <Spinner /> : <FileText aria-hidden="true" />}
            {generating ? 'Generating Test...' : 'Generate Practice Test'}
          </Button>
        </CardContent>
      </Card>

      {readyTest && (
        <div
          role="status"
          className="flex flex-col gap-2 rounded-md border border-primary/40 bg-primary/5 p-3 text-sm sm:flex-row sm:items-center sm:justify-between"
          data-testid="practice-test-ready"
        >
          <span>
            Your new test ({readyTest.subject} - {readyTest.topic}) is ready. It is kept under Your
            Practice Tests; finish this one first or open it now.
          </span>
          <div className="flex gap-2">
            <Button size="sm" onClick={() => show(readyTest)}>
              Open new test
            </Button>
            <Button size="sm" variant="outline" onClick={() => setReadyTest(null)}>
              Later
            </Button>
          </div>
        </div>
      )}
      {currentTest && sampleNotice && (
        <p
          role="status"
          className="rounded-md border border-amber-300 bg-amber-50 p-3 text-sm text-amber-900"
        >
          {sampleNotice}
        </p>
      )}
      {currentTest && !showResults && (
        <TestView
          test={currentTest}
          answers={answers}
          grading={grading}
          onAnswer={(id, answer) => setAnswers((current) => ({ ...current, [id]: answer }))}
          onBack={() => {
            dropTest();
            setShowTestList(true);
          }}
          onSubmit={() => void submit()}
        />
      )}

      {currentTest && showResults && testResult && (
        <ResultView test={currentTest} result={testResult} onAnother={dropTest} />
      )}
    </div>
  );
}

function TestList({
  tests,
  loading,
  offline,
  error,
  onTake,
}: {
  tests: TestSummary[] | undefined;
  loading: boolean;
  offline: boolean;
  error: Error | null;
  onTake: (id: string) => void;
}) {
  return (
    <Card className="gap-4" data-testid="practice-test-list">
      <CardHeader>
        <CardTitle>Your Practice Tests</CardTitle>
        <CardDescription>View and retake your previously generated practice tests</CardDescription>
      </CardHeader>
      <CardContent>
        {offline ? (
          <OfflineEmpty />
        ) : loading ? (
          <div className="flex items-center justify-center gap-2 py-6 text-muted-foreground">
            <Spinner />
            <span>Loading tests...</span>
          </div>
        ) : error ? (
          <div className="space-y-3 py-4 text-center">
            <p className="text-sm text-destructive">Error loading tests: {error.message}</p>
            <Button variant="outline" size="sm" onClick={() => window.location.reload()}>
              <RefreshCw aria-hidden="true" />
              Retry
            </Button>
          </div>
        ) : !tests?.length ? (
          <p className="py-4 text-center text-sm text-muted-foreground">
            No practice tests yet. Generate your first test below!
          </p>
        ) : (
          <ul className="divide-y">
            {tests.map((test) => (
              <li
                key={test.id}
                className="flex flex-col gap-2 py-3 sm:flex-row sm:items-center sm:justify-between"
                data-testid="practice-test-row"
              >
                <div className="min-w-0 space-y-1">
                  <p className="font-medium break-words">
                    {test.subject} - {test.topic}
                  </p>
                  <div className="flex flex-wrap items-center gap-2 text-xs text-muted-foreground">
                    <Badge variant="secondary">Grade {test.grade}</Badge>
                    <Badge variant="outline">{test.difficulty}</Badge>
                    <span>
                      {test.questionsCount} questions • Created{' '}
                      {formatSlovenianDate(test.createdAt)}
                    </span>
                  </div>
                  {test.hasResult && (
                    <p className="flex items-center gap-2 text-xs">
                      Latest score:
                      <Badge
                        variant="outline"
                        className={
                          test.latestGrade ? gradeColour(test.latestGrade) : gradeColour('1')
                        }
                        data-testid="latest-score"
                      >
                        {test.latestScore}/{test.questionsCount} ({test.latestGrade ?? ''})
                      </Badge>
                    </p>
                  )}
                </div>
                <Button size="sm" variant="outline" onClick={() => onTake(test.id)}>
                  {test.hasResult ? 'Retake' : 'Take Test'}
                </Button>
              </li>
            ))}
          </ul>
        )}
      </CardContent>
    </Card>
  );
}

function TestView({
  test,
  answers,
  grading,
  onAnswer,
  onBack,
  onSubmit,
}: {
  test: ShownTest;
  answers: Record<string, string>;
  grading: boolean;
  onAnswer: (id: string, answer: string) => void;
  onBack: () => void;
  onSubmit: () => void;
}) {
  return (
    <Card className="gap-4" data-testid="practice-test">
      <CardHeader>
        <div className="flex flex-wrap items-start justify-between gap-2">
          <div>
            <CardTitle>
              Practice Test: {test.subject} - {test.topic}
            </CardTitle>
            <CardDescription>
              Grade {test.grade} • {test.questions.length} questions
            </CardDescription>
          </div>
          <Button variant="outline" size="sm" onClick={onBack}>
            <ArrowLeft aria-hidden="true" />
            Back to Tests
          </Button>
        </div>
      </CardHeader>
      <CardContent className="space-y-5">
        {test.questions.map((question, index) => (
          <QuestionField
            key={question.id ?? index}
            number={index + 1}
            question={question}
            answer={answers[question.id]}
            onAnswer={(answer) => onAnswer(question.id, answer)}
          />
        ))}
        <Button
          className="w-full"
          disabled={!canSubmit(answers, test.questions.length) || grading}
          onClick={onSubmit}
        >
          {grading && <Spinner />}
          {grading ? 'Grading...' : 'Submit Test'}
        </Button>
      </CardContent>
    </Card>
  );
}

function QuestionField({
  number,
  question,
  answer,
  onAnswer,
}: {
  number: number;
  question: Question;
  answer: string | undefined;
  onAnswer: (answer: string) => void;
}) {
  const labelId = `question-${question.id}-label`;
  return (
    <div className="space-y-2 rounded-lg border p-3">
      <p id={labelId} className="flex items-start gap-2 font-medium">
        <Badge variant="secondary">{number}</Badge>
        <span className="break-words">{question.question}</span>
      </p>
      {question.type === 'multiple-choice' && (
        <div role="radiogroup" aria-labelledby={labelId} className="space-y-1.5">
          {(question.options ?? []).map((option) => (
            <label key={option} className="flex cursor-pointer items-center gap-2 text-sm">
              <input
                type="radio"
                className="size-4 accent-primary"
                name={`question-${question.id}`}
                value={option}
                checked={answer === option}
                onChange={() => onAnswer(option)}
              />
              {option}
            </label>
          ))}
        </div>
      )}
      {question.type === 'short-answer' && (
        <Input
          aria-labelledby={labelId}
          placeholder="Your answer..."
          value={answer ?? ''}
          onChange={(e) => onAnswer(e.target.value)}
        />
      )}
      {question.type === 'essay' && (
        <Textarea
          aria-labelledby={labelId}
          rows={4}
          placeholder="Write your essay answer here..."
          value={answer ?? ''}
          onChange={(e) => onAnswer(e.target.value)}
        />
      )}
    </div>
  );
}

function ResultView({
  test,
  result,
  onAnother,
}: {
  test: ShownTest;
  result: TestResult;
  onAnother: () => void;
}) {
  return (
    <Card className="gap-4" data-testid="practice-test-result">
      <CardHeader>
        <CardTitle>Test Results</CardTitle>
        <CardDescription>Your performance analysis and feedback</CardDescription>
      </CardHeader>
      <CardContent className="space-y-5">
        <div className="grid grid-cols-3 gap-2 text-center">
          <div className="rounded-lg border p-3">
            <p className="text-2xl font-bold" data-testid="result-score">
              {result.score}/{result.totalQuestions}
            </p>
            <p className="text-xs text-muted-foreground">Correct Answers</p>
          </div>
          <div className="rounded-lg border p-3">
            <p className="text-2xl font-bold" data-testid="result-percent">
              {scorePercent(result.score, result.totalQuestions)}%
            </p>
            <p className="text-xs text-muted-foreground">Score</p>
          </div>
          <div className={cn('rounded-lg border p-3', gradeColour(result.grade))}>
            <p className="text-2xl font-bold" data-testid="result-grade">
              {result.grade ? `Grade ${result.grade}` : 'Not graded'}
            </p>
            <p className="text-xs">Final Grade</p>
          </div>
        </div>
        <div>
          <h4 className="mb-1 font-semibold">Detailed Feedback</h4>
          <p className="text-sm whitespace-pre-line text-muted-foreground">{result.feedback}</p>
        </div>
        <div className="space-y-2">
          <h4 className="font-semibold">Question Review</h4>
          {test.questions.map((question, index) => {
            const given = result.answers.find((a) => a.questionId === question.id);
            const graded = given?.isCorrect !== null && given?.isCorrect !== undefined;
            const correct = given?.isCorrect ?? false;
            // The keys arrive with the graded answers; the test as sent for answering has none.
            const key = given?.correctAnswer ?? question.correctAnswer;
            const explanation = given?.explanation ?? question.explanation;
            return (
              <div
                key={question.id ?? index}
                className={cn(
                  'space-y-1 rounded-lg border p-3 text-sm',
                  !graded
                    ? 'border-border bg-muted/40'
                    : correct
                      ? 'border-green-200 bg-green-50 dark:border-green-900 dark:bg-green-950/40'
                      : 'border-red-200 bg-red-50 dark:border-red-900 dark:bg-red-950/40',
                )}
              >
                <p className="flex items-start gap-2 font-medium">
                  {!graded ? (
                    <CircleHelp
                      aria-label="Not graded"
                      className="size-4 shrink-0 text-muted-foreground"
                    />
                  ) : correct ? (
                    <CheckCircle2 aria-label="Correct" className="size-4 shrink-0 text-green-600" />
                  ) : (
                    <XCircle aria-label="Wrong" className="size-4 shrink-0 text-red-600" />
                  )}
                  {index + 1}. {question.question}
                </p>
                <p>Your answer: {given?.answer || 'Not answered'}</p>
                {!graded && (
                  <p className="text-muted-foreground">
                    Not graded: this question has no answer key.
                  </p>
                )}
                {graded && !correct && key && <p>Correct answer: {key}</p>}
                {explanation && <p className="text-muted-foreground">Explanation: {explanation}</p>}
              </div>
            );
          })}
        </div>
        <Button variant="outline" className="w-full" onClick={onAnother}>
          Take Another Test
        </Button>
      </CardContent>
    </Card>
  );
}
