/** The curriculum planner's dialogs: add a unit, a unit's quiz, bulk import, quiz bank, timeline, objectives. */
import { type ChangeEvent, type ReactNode, useEffect, useState } from 'react';
import {
  type Subject,
  calendarDay,
  parseImport,
  quizFromJson,
  unitName,
} from '@/components/teacher/curriculum/curriculum-logic';
import { Button } from '@/components/ui/button';
import {
  Dialog,
  DialogContent,
  DialogDescription,
  DialogHeader,
  DialogTitle,
} from '@/components/ui/dialog';
import { DialogActions } from '@/components/ui/dialog-actions';
import { FormField } from '@/components/ui/form-field';
import { SelectField } from '@/components/ui/select-field';
import { Input } from '@/components/ui/input';
import { Textarea } from '@/components/ui/textarea';
import {
  type Course,
  type CurriculumUnit,
  useBulkImportMaterials,
  useCreateQuiz,
  useCurriculum,
  useGenerateQuiz,
} from '@/hooks';
import { type SavingDialog, errorText, saveAndClose } from '@/lib/dialog-save';

interface DialogProps extends SavingDialog {
  open: boolean;
}

function PlannerDialog(props: {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  title: string;
  description: string;
  children: ReactNode;
}) {
  return (
    <Dialog open={props.open} onOpenChange={props.onOpenChange}>
      <DialogContent className="max-h-[90vh] overflow-y-auto sm:max-w-lg">
        <DialogHeader>
          <DialogTitle>{props.title}</DialogTitle>
          <DialogDescription>{props.description}</DialogDescription>
        </DialogHeader>
        {props.children}
      </DialogContent>
    </Dialog>
  );
}

const courseOptions = (courses: Course[]) => courses.map((c) => ({ value: c.id, label: c.title }));

export function AddUnitDialog({ subjects, ...props }: DialogProps & { subjects: Subject[] }) {
  const createTopic = useCurriculum().useCreateTopic();
  const [title, setTitle] = useState('');
  const [subjectCode, setSubjectCode] = useState('');
  const [startDate, setStartDate] = useState('');
  const [endDate, setEndDate] = useState('');
  const [description, setDescription] = useState('');
  const chosenSubject = subjectCode || subjects[0]?.code || '';

  const create = async () => {
    if (!title.trim() || !chosenSubject) {
      window.alert('Please provide title and subject');
      return;
    }
    try {
      await createTopic.mutateAsync({
        subjectCode: chosenSubject,
        name: title.trim(),
        description,
        ...(startDate && { startDate }),
        ...(endDate && { endDate }),
      });
    } catch {
      props.notify('Failed to create unit', 'error');
      return; // what was typed stays for another try
    }
    props.notify('Unit created', 'success');
    setTitle('');
    setDescription('');
    setStartDate('');
    setEndDate('');
    props.onOpenChange(false);
  };

  return (
    <PlannerDialog
      open={props.open}
      onOpenChange={props.onOpenChange}
      title="Add Curriculum Unit"
      description="Create a new unit in your curriculum plan"
    >
      <div className="space-y-4">
        <FormField id="unit-title" label="Unit Title">
          <Input
            value={title}
            placeholder="e.g., Algebra Fundamentals"
            onChange={(e) => setTitle(e.target.value)}
          />
        </FormField>
        <SelectField
          id="unit-subject"
          label="Subject"
          value={chosenSubject}
          onChange={setSubjectCode}
          placeholder="Select subject"
          options={subjects.map((s) => ({ value: s.code, label: s.name }))}
        />
        <div className="grid gap-4 sm:grid-cols-2">
          <FormField id="unit-start" label="Start Date">
            <Input type="date" value={startDate} onChange={(e) => setStartDate(e.target.value)} />
          </FormField>
          <FormField id="unit-end" label="End Date">
            <Input type="date" value={endDate} onChange={(e) => setEndDate(e.target.value)} />
          </FormField>
        </div>
        <FormField id="unit-description" label="Description">
          <Textarea
            value={description}
            placeholder="Optional description"
            onChange={(e) => setDescription(e.target.value)}
          />
        </FormField>
      </div>
      <DialogActions
        submitText="Create Unit"
        pendingText="Creating..."
        pending={createTopic.isPending}
        onSubmit={() => void create()}
      />
    </PlannerDialog>
  );
}

export function UnitQuizDialog({
  unit,
  courses,
  ...props
}: DialogProps & { unit: CurriculumUnit | null; courses: Course[] }) {
  const createQuiz = useCreateQuiz();
  const [courseId, setCourseId] = useState('');
  const [title, setTitle] = useState('');
  const unitId = unit?.id;
  const presetTitle = unit ? `${unitName(unit)} - Quiz` : '';
  useEffect(() => {
    if (props.open) setTitle(presetTitle);
  }, [props.open, unitId, presetTitle]);

  const create = async () => {
    if (!courseId) {
      props.notify('Please select a course', 'warning');
      return;
    }
    await saveAndClose(
      props,
      () => createQuiz.mutateAsync({ title, questions: [], courseId, topicId: unitId }),
      'Failed to create quiz',
      'Quiz created',
    );
  };

  return (
    <PlannerDialog
      open={props.open}
      onOpenChange={props.onOpenChange}
      title="Create Quiz for Unit"
      description="Choose course and title then create quiz (questions can be added later)."
    >
      <div className="space-y-4">
        <SelectField
          id="unit-quiz-course"
          label="Course"
          value={courseId}
          onChange={setCourseId}
          placeholder="Select course"
          options={courseOptions(courses)}
        />
        <FormField id="unit-quiz-title" label="Title">
          <Input
            value={title}
            placeholder="Quiz title"
            onChange={(e) => setTitle(e.target.value)}
          />
        </FormField>
      </div>
      <DialogActions
        submitText="Create"
        pendingText="Creating..."
        pending={createQuiz.isPending}
        onSubmit={() => void create()}
      />
    </PlannerDialog>
  );
}

export function BulkImportDialog(props: DialogProps) {
  const bulkImport = useBulkImportMaterials();
  const [pasted, setPasted] = useState('');

  const runImport = async (text: string) => {
    let items: unknown[];
    try {
      items = parseImport(text);
    } catch (error) {
      props.notify(errorText(error, 'Upload failed'), 'error');
      return false;
    }
    if (items.length === 0) {
      props.notify('No items parsed', 'error');
      return false;
    }
    return saveAndClose(
      props,
      () => bulkImport.mutateAsync(items),
      'Upload failed',
      `Imported ${items.length} materials`,
    );
  };

  const chooseFile = async (event: ChangeEvent<HTMLInputElement>) => {
    const input = event.target;
    const file = input.files?.[0];
    if (!file) return;
    await runImport(await file.text());
    input.value = ''; // the same file may be chosen again after a fix
  };

  return (
    <PlannerDialog
      open={props.open}
      onOpenChange={props.onOpenChange}
      title="Bulk Import Materials"
      description="Upload a JSON array or CSV file with materials (columns: title,type,content,url,courseId)."
    >
      <div className="space-y-4">
        <FormField id="bulk-file" label="File">
          <Input
            type="file"
            accept=".json,.csv,.txt,application/json,text/csv,text/plain"
            onChange={(e) => void chooseFile(e)}
          />
        </FormField>
        <FormField id="bulk-paste" label="Or paste JSON/CSV">
          <Textarea
            rows={6}
            value={pasted}
            placeholder='[{"title":"Intro","type":"text","content":"..."}]'
            onChange={(e) => setPasted(e.target.value)}
          />
        </FormField>
      </div>
      <DialogActions
        submitText="Import Pasted"
        pendingText="Importing..."
        pending={bulkImport.isPending}
        onSubmit={() => void runImport(pasted).then((ok) => ok && setPasted(''))}
      />
    </PlannerDialog>
  );
}

const DIFFICULTIES = [
  { value: 'easy', label: 'Easy' },
  { value: 'medium', label: 'Medium' },
  { value: 'hard', label: 'Hard' },
];

export function QuizBankDialog({
  firstSubjectName,
  courses,
  ...props
}: DialogProps & { firstSubjectName: string; courses: Course[] }) {
  const generate = useGenerateQuiz();
  const createQuiz = useCreateQuiz();
  const [topic, setTopic] = useState(firstSubjectName);
  const [difficulty, setDifficulty] = useState<'easy' | 'medium' | 'hard'>('medium');
  const [courseId, setCourseId] = useState('');
  const [result, setResult] = useState('');
  useEffect(() => setTopic(firstSubjectName), [firstSubjectName]);

  const run = async () => {
    if (!topic.trim()) {
      props.notify('Please provide a topic', 'warning');
      return;
    }
    try {
      const answer = await generate.mutateAsync({ topic, difficulty });
      const content = answer.content;
      setResult(typeof content === 'string' && content ? content : JSON.stringify(answer, null, 2));
    } catch (error) {
      props.notify(errorText(error, 'Generation failed'), 'error');
    }
  };

  const save = async () => {
    const quiz = quizFromJson(result, topic);
    if ('error' in quiz) {
      props.notify(quiz.error, 'error');
      return;
    }
    if (!courseId) {
      props.notify('Select a course to attach the quiz to.', 'warning');
      return;
    }
    await saveAndClose(
      props,
      () => createQuiz.mutateAsync({ title: quiz.title, questions: quiz.questions, courseId }),
      'Failed to create quiz',
      'Quiz created',
    );
  };

  return (
    <PlannerDialog
      open={props.open}
      onOpenChange={props.onOpenChange}
      title="Generate Quiz Bank"
      description="Generate a quiz using AI from a topic or course materials. You can preview and save the generated quiz."
    >
      <div className="space-y-4">
        <FormField id="bank-topic" label="Topic">
          <Input
            value={topic}
            placeholder="e.g., Photosynthesis"
            onChange={(e) => setTopic(e.target.value)}
          />
        </FormField>
        <SelectField
          id="bank-difficulty"
          label="Difficulty"
          value={difficulty}
          onChange={(v) => setDifficulty(v as 'easy' | 'medium' | 'hard')}
          placeholder="Difficulty"
          options={DIFFICULTIES}
        />
        <SelectField
          id="bank-course"
          label="Course (optional, required to save)"
          value={courseId}
          onChange={setCourseId}
          placeholder="Select course"
          options={courseOptions(courses)}
        />
        {result && (
          <FormField id="bank-result" label="Preview / Edit Generated Content (JSON expected)">
            <Textarea
              rows={10}
              className="font-mono text-xs"
              value={result}
              onChange={(e) => setResult(e.target.value)}
            />
          </FormField>
        )}
      </div>
      <DialogActions
        cancelText="Close"
        submitText="Generate"
        pendingText="Generating..."
        pending={generate.isPending}
        onSubmit={() => void run()}
      >
        {result && (
          <Button variant="secondary" onClick={() => void save()} disabled={createQuiz.isPending}>
            Create Quiz from JSON
          </Button>
        )}
      </DialogActions>
    </PlannerDialog>
  );
}

interface TimelineRow {
  id: string;
  name: string;
  startDate: string;
  endDate: string;
}

export function TimelineDialog({ units, ...props }: DialogProps & { units: CurriculumUnit[] }) {
  const updateTopic = useCurriculum().useUpdateTopic();
  const [rows, setRows] = useState<TimelineRow[]>([]);
  const [saving, setSaving] = useState(false);
  useEffect(() => {
    if (!props.open) return;
    setRows(
      units.map((u) => ({
        id: u.id,
        name: unitName(u) || 'Untitled',
        startDate: calendarDay(u.startDate),
        endDate: calendarDay(u.endDate),
      })),
    );
  }, [props.open, units]);

  const change = (id: string, field: 'startDate' | 'endDate', value: string) =>
    setRows((all) => all.map((r) => (r.id === id ? { ...r, [field]: value } : r)));

  const save = async () => {
    setSaving(true);
    try {
      await Promise.all(
        rows.map((r) =>
          updateTopic.mutateAsync({
            id: r.id,
            ...(r.startDate && { startDate: r.startDate }),
            ...(r.endDate && { endDate: r.endDate }),
          }),
        ),
      );
      props.notify(`Saved ${rows.length} timeline updates`, 'success');
      props.onOpenChange(false);
    } catch (error) {
      props.notify(errorText(error, 'Failed to save timeline'), 'error');
    } finally {
      setSaving(false);
    }
  };

  return (
    <PlannerDialog
      open={props.open}
      onOpenChange={props.onOpenChange}
      title="Adjust Timeline"
      description="Quickly edit start and end dates for your curriculum units."
    >
      {rows.length === 0 ? (
        <p className="text-sm text-muted-foreground">No units available to edit.</p>
      ) : (
        <ul className="space-y-3">
          {rows.map((r) => (
            <li key={r.id} className="space-y-2 rounded-md border p-3">
              <p className="font-medium">{r.name}</p>
              <p className="text-xs break-all text-muted-foreground">ID: {r.id}</p>
              <div className="grid gap-2 sm:grid-cols-2">
                <FormField id={`start-${r.id}`} label="Start">
                  <Input
                    type="date"
                    value={r.startDate}
                    onChange={(e) => change(r.id, 'startDate', e.target.value)}
                  />
                </FormField>
                <FormField id={`end-${r.id}`} label="End">
                  <Input
                    type="date"
                    value={r.endDate}
                    onChange={(e) => change(r.id, 'endDate', e.target.value)}
                  />
                </FormField>
              </div>
            </li>
          ))}
        </ul>
      )}
      <DialogActions
        submitText="Save Changes"
        pendingText="Saving..."
        pending={saving}
        disabled={rows.length === 0}
        onSubmit={() => void save()}
      />
    </PlannerDialog>
  );
}

export function ObjectivesDialog({
  units,
  initialUnitId,
  ...props
}: DialogProps & { units: CurriculumUnit[]; initialUnitId: string | null }) {
  const updateTopic = useCurriculum().useUpdateTopic();
  const [unitId, setUnitId] = useState('');
  const [text, setText] = useState('');
  const objectivesOf = (id: string) => units.find((u) => u.id === id)?.learningObjectives ?? '';

  // Each opening starts from the chosen unit's stored objectives.
  useEffect(() => {
    if (!props.open) return;
    const first = initialUnitId ?? units[0]?.id ?? '';
    setUnitId(first);
    setText(units.find((u) => u.id === first)?.learningObjectives ?? '');
    // Only an opening (or another starting unit) reloads; later list refreshes keep what is typed.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [props.open, initialUnitId]);

  // Choosing another unit shows that unit's objectives, so one unit's text is never saved onto another.
  const chooseUnit = (id: string) => {
    setUnitId(id);
    setText(objectivesOf(id));
  };

  const save = async () => {
    if (!unitId) {
      props.notify('Select a unit', 'warning');
      return;
    }
    await saveAndClose(
      props,
      () => updateTopic.mutateAsync({ id: unitId, learningObjectives: text }),
      'Failed to save',
      'Learning objectives saved',
    );
  };

  return (
    <PlannerDialog
      open={props.open}
      onOpenChange={props.onOpenChange}
      title="Set Learning Objectives"
      description="Define or edit learning objectives for a curriculum unit."
    >
      <div className="space-y-4">
        <SelectField
          id="objectives-unit"
          label="Unit"
          value={unitId}
          onChange={chooseUnit}
          placeholder="Select unit"
          options={units.map((u) => ({ value: u.id, label: unitName(u) || 'Untitled' }))}
        />
        <FormField id="objectives-text" label="Learning Objectives (bullet points or paragraphs)">
          <Textarea rows={8} value={text} onChange={(e) => setText(e.target.value)} />
        </FormField>
      </div>
      <DialogActions
        submitText="Save"
        pendingText="Saving..."
        pending={updateTopic.isPending}
        onSubmit={() => void save()}
      />
    </PlannerDialog>
  );
}
