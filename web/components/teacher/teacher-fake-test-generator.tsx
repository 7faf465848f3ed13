import { useState } from 'react';
import { Badge } from '@/components/ui/badge';
import { Button } from '@/components/ui/button';
import { Card, CardContent, CardDescription, CardHeader, CardTitle } from '@/components/ui/card';
import { Checkbox } from '@/components/ui/checkbox';
import { SelectField } from '@/components/ui/select-field';
import { Input } from '@/components/ui/input';
import { Label } from '@/components/ui/label';
import {
  type GeneratedTest,
  useAssignTeacherTest,
  useGenerateTeacherTest,
  useStudents,
} from '@/hooks';

const ORDINALS = ['1st', '2nd', '3rd'];
const GRADES = Array.from({ length: 12 }, (_, i) => ({
  value: String(i + 1),
  label: `${ORDINALS[i] ?? `${i + 1}th`} Grade`,
}));
const DIFFICULTIES = [
  { value: 'easy', label: 'Easy' },
  { value: 'medium', label: 'Medium' },
  { value: 'hard', label: 'Hard' },
];

export function questionTypeLabel(type: string): string {
  if (type === 'multiple-choice') return 'Multiple Choice';
  if (type === 'short-answer') return 'Short Answer';
  return 'Essay';
}

const plural = (count: number, word: string) => (count === 1 ? word : `${word}s`);

/** Generates a practice test for chosen students, shows it, and assigns it to them. */
export function TeacherFakeTestGenerator() {
  const students = useStudents();
  const generate = useGenerateTeacherTest();
  const assign = useAssignTeacherTest();
  const [selection, setSelection] = useState<string[]>([]);
  const [subject, setSubject] = useState('');
  const [topic, setTopic] = useState('');
  const [grade, setGrade] = useState('');
  const [difficulty, setDifficulty] = useState('medium');
  const [test, setTest] = useState<GeneratedTest | null>(null);

  const toggle = (id: string) =>
    setSelection((current) =>
      current.includes(id) ? current.filter((s) => s !== id) : [...current, id],
    );

  const run = async () => {
    if (!subject.trim() || !topic.trim() || !grade) return;
    try {
      setTest(
        await generate.mutateAsync({ subject, topic, grade, difficulty, studentIds: selection }),
      );
    } catch (error) {
      console.error(error);
    }
  };

  const give = async () => {
    if (!test) return;
    try {
      await assign.mutateAsync({ testId: test.id, studentIds: selection });
      setTest(null);
      setSelection([]);
      setSubject('');
      setTopic('');
      setGrade('');
      setDifficulty('medium');
    } catch (error) {
      console.error(error);
    }
  };

  const count = selection.length;
  return (
    <div className="space-y-4">
      <Card>
        <CardHeader>
          <CardTitle>Fake Test Generator for Students</CardTitle>
          <CardDescription>
            Create personalized practice tests for your students. AI adapts to each student&apos;s
            performance history and curriculum level.
          </CardDescription>
        </CardHeader>
        <CardContent>
          <form
            className="space-y-4"
            onSubmit={(event) => {
              event.preventDefault();
              void run();
            }}
          >
            <div className="space-y-2">
              <div className="flex items-center gap-2">
                <Label>Select Students</Label>
                {count > 0 && (
                  <Badge variant="secondary">
                    {count} {plural(count, 'student')} selected
                  </Badge>
                )}
              </div>
              {students.isError ? (
                <p role="alert" className="text-sm text-red-600">
                  Failed to fetch students
                </p>
              ) : (
                <div className="grid gap-2 sm:grid-cols-2">
                  {(students.data ?? []).map((student) => (
                    <label key={student.id} className="flex items-center gap-2 text-sm">
                      <Checkbox
                        checked={selection.includes(student.id)}
                        onCheckedChange={() => toggle(student.id)}
                      />
                      {student.name || student.email}
                    </label>
                  ))}
                </div>
              )}
            </div>
            <div className="grid gap-4 sm:grid-cols-2">
              <div className="space-y-1.5">
                <Label htmlFor="test-subject">Subject</Label>
                <Input
                  id="test-subject"
                  placeholder="e.g., History, Mathematics, Biology"
                  value={subject}
                  onChange={(event) => setSubject(event.target.value)}
                />
              </div>
              <div className="space-y-1.5">
                <Label htmlFor="test-topic">Topic</Label>
                <Input
                  id="test-topic"
                  placeholder="e.g., 19th Century, Algebra, Photosynthesis"
                  value={topic}
                  onChange={(event) => setTopic(event.target.value)}
                />
              </div>
              <SelectField
                id="test-grade"
                label="Grade Level"
                value={grade}
                onChange={setGrade}
                options={GRADES}
                placeholder="Select grade"
              />
              <SelectField
                id="test-difficulty"
                label="Difficulty"
                value={difficulty}
                onChange={setDifficulty}
                options={DIFFICULTIES}
              />
            </div>
            <Button className="w-full" disabled={count === 0 || generate.isPending} type="submit">
              {generate.isPending
                ? 'Generating Personalized Test...'
                : `Generate Test for ${count} ${plural(count, 'Student')}`}
            </Button>
          </form>
        </CardContent>
      </Card>
      {test && (
        <Card data-testid="test-preview">
          <CardHeader>
            <CardTitle>Generated Test Preview</CardTitle>
            <CardDescription>
              {test.subject} - {test.topic} • Grade {test.grade} • {test.questions.length} questions
            </CardDescription>
          </CardHeader>
          <CardContent className="space-y-3">
            {test.notice && (
              <p
                role="status"
                className="rounded-md border border-amber-300 bg-amber-50 p-3 text-sm text-amber-900"
              >
                {test.notice}
              </p>
            )}
            {test.questions.map((question, index) => (
              <div key={question.id ?? index} className="rounded-md border p-3 text-sm">
                <p className="font-medium">
                  {index + 1}. {question.question}
                </p>
                <p className="text-xs text-muted-foreground">
                  Type: {questionTypeLabel(question.type)}
                </p>
                {question.options && question.options.length > 0 && (
                  <p className="text-xs">Options: {question.options.join(', ')}</p>
                )}
              </div>
            ))}
            <p className="text-sm">
              This test will be assigned to {count} {plural(count, 'student')}
            </p>
            <div className="flex gap-2">
              <Button variant="outline" onClick={() => setTest(null)}>
                Cancel
              </Button>
              <Button disabled={assign.isPending} onClick={() => void give()}>
                {assign.isPending ? 'Assigning...' : 'Assign Test'}
              </Button>
            </div>
          </CardContent>
        </Card>
      )}
    </div>
  );
}
