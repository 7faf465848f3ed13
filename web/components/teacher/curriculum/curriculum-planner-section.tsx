import { BookOpen, ClipboardList, FileText, Plus, Target, Upload, Wand2 } from 'lucide-react';
import { useState } from 'react';
import { useToast } from '@/components/animated-toast';
import {
  AddUnitDialog,
  BulkImportDialog,
  ObjectivesDialog,
  QuizBankDialog,
  TimelineDialog,
  UnitQuizDialog,
} from '@/components/teacher/curriculum/curriculum-dialogs';
import { CurriculumHeatmap } from '@/components/teacher/curriculum/curriculum-heatmap';
import {
  calendarDay,
  offeredSubjects,
  planCoverage,
  unitList,
  unitName,
} from '@/components/teacher/curriculum/curriculum-logic';
import { Badge } from '@/components/ui/badge';
import { Button } from '@/components/ui/button';
import { Card, CardContent, CardDescription, CardHeader, CardTitle } from '@/components/ui/card';
import {
  Select,
  SelectContent,
  SelectItem,
  SelectTrigger,
  SelectValue,
} from '@/components/ui/select';
import { Spinner } from '@/components/ui/spinner';
import { type CurriculumUnit, useCourses, useCreateMaterial, useCurriculum } from '@/hooks';

type DialogName = 'add' | 'quiz' | 'bulk' | 'bank' | 'timeline' | 'objectives' | null;

/** The teacher's yearly plan: units per subject with their materials, quizzes, dates and objectives. */
export function CurriculumPlannerSection() {
  const { useSubjects, useTopics } = useCurriculum();
  const [subjectCode, setSubjectCode] = useState('');
  const subjects = offeredSubjects(useSubjects().data);
  const topics = useTopics(subjectCode || undefined);
  const units = unitList(topics.data);
  const courses = useCourses().data ?? [];
  const createMaterial = useCreateMaterial();
  const { notify, toast } = useToast();
  const [dialog, setDialog] = useState<DialogName>(null);
  const [chosenUnit, setChosenUnit] = useState<CurriculumUnit | null>(null);

  const open = (name: DialogName, unit: CurriculumUnit | null = null) => {
    setChosenUnit(unit);
    setDialog(name);
  };
  const dialogProps = (name: Exclude<DialogName, null>) => ({
    open: dialog === name,
    onOpenChange: (isOpen: boolean) => setDialog(isOpen ? name : null),
    notify,
  });

  const addMaterial = (unit: CurriculumUnit) =>
    createMaterial.mutate(
      {
        title: `${unitName(unit)} — Resource`,
        type: 'text',
        content: 'Auto-created resource for unit',
        topicId: unit.id,
      },
      { onError: (error) => notify(error.message || 'Failed to create material', 'error') },
    );

  const sum = (field: 'materials' | 'quizzes') =>
    units.reduce((total, u) => total + (u[field] ?? 0), 0);

  return (
    <div className="space-y-6">
      {toast}
      <div className="flex items-start justify-between gap-4">
        <div className="space-y-1">
          <h2 className="text-2xl font-bold tracking-tight">Curriculum Planner</h2>
          <p className="text-muted-foreground">
            Visual yearly planning tool linking materials, quizzes, and deadlines
          </p>
        </div>
        <Button onClick={() => open('add')}>
          <Plus />
          <span className="hidden sm:inline">Add Unit</span>
          <span className="sm:hidden">Add</span>
        </Button>
      </div>

      <Card>
        <CardHeader>
          <CardTitle>Select Subject</CardTitle>
        </CardHeader>
        <CardContent>
          <Select value={subjectCode} onValueChange={setSubjectCode}>
            <SelectTrigger
              aria-label="Subject"
              className="w-full min-w-0 sm:w-80 [&>span]:truncate"
            >
              <SelectValue placeholder="Choose a subject to filter curriculum units" />
            </SelectTrigger>
            <SelectContent>
              {subjects.map((s) => (
                <SelectItem key={s.code} value={s.code}>
                  {s.name}
                </SelectItem>
              ))}
            </SelectContent>
          </Select>
        </CardContent>
      </Card>

      <Card>
        <CardHeader>
          <CardTitle>Curriculum Timeline</CardTitle>
          <CardDescription>
            Visual overview of your curriculum units and their progress
          </CardDescription>
        </CardHeader>
        <CardContent>
          {topics.isPending ? (
            <p className="flex items-center gap-2 text-sm text-muted-foreground">
              <Spinner /> Loading units...
            </p>
          ) : topics.isError ? (
            <div className="space-y-2" role="alert">
              <p className="text-sm text-destructive">Failed to load curriculum units.</p>
              <Button variant="outline" size="sm" onClick={() => void topics.refetch()}>
                Try again
              </Button>
            </div>
          ) : units.length === 0 ? (
            <p className="text-sm text-muted-foreground">
              No units yet. Add a unit to start planning.
            </p>
          ) : (
            <ul className="space-y-3" aria-label="Curriculum units">
              {units.map((unit) => (
                <UnitBlock
                  key={unit.id}
                  unit={unit}
                  onAddMaterial={() => addMaterial(unit)}
                  onCreateQuiz={() => open('quiz', unit)}
                  onSetGoals={() => open('objectives', unit)}
                />
              ))}
            </ul>
          )}
        </CardContent>
      </Card>

      <CurriculumHeatmap
        data={
          topics.isSuccess
            ? units.map((u) => ({
                competency: unitName(u) || 'Untitled',
                coverage: planCoverage(u),
              }))
            : undefined
        }
      />

      <div className="grid gap-4 sm:grid-cols-3">
        <Counter title="Total Units" value={units.length} line="Across all subjects" />
        <Counter title="Materials Created" value={sum('materials')} line="Learning resources" />
        <Counter title="Quizzes Planned" value={sum('quizzes')} line="Assessment tools" />
      </div>

      <Card>
        <CardHeader>
          <CardTitle>Quick Actions</CardTitle>
          <CardDescription>Common curriculum planning tasks</CardDescription>
        </CardHeader>
        <CardContent className="grid gap-2 sm:grid-cols-2 lg:grid-cols-4">
          <Button variant="outline" onClick={() => open('bulk')}>
            <Upload /> Bulk Import Materials
          </Button>
          <Button variant="outline" onClick={() => open('bank')}>
            <Wand2 /> Generate Quiz Bank
          </Button>
          <Button variant="outline" onClick={() => open('timeline')}>
            <ClipboardList /> Adjust Timeline
          </Button>
          <Button variant="outline" onClick={() => open('objectives')}>
            <Target /> Set Learning Objectives
          </Button>
        </CardContent>
      </Card>

      <AddUnitDialog {...dialogProps('add')} subjects={subjects} />
      <UnitQuizDialog {...dialogProps('quiz')} unit={chosenUnit} courses={courses} />
      <BulkImportDialog {...dialogProps('bulk')} />
      <QuizBankDialog
        {...dialogProps('bank')}
        firstSubjectName={subjects[0]?.name ?? ''}
        courses={courses}
      />
      <TimelineDialog {...dialogProps('timeline')} units={units} />
      <ObjectivesDialog
        {...dialogProps('objectives')}
        units={units}
        initialUnitId={chosenUnit?.id ?? null}
      />
    </div>
  );
}

function UnitBlock(props: {
  unit: CurriculumUnit;
  onAddMaterial: () => void;
  onCreateQuiz: () => void;
  onSetGoals: () => void;
}) {
  const { unit } = props;
  const created = unit.createdAt ? new Date(unit.createdAt).toLocaleDateString() : '';
  const start = calendarDay(unit.startDate);
  const end = calendarDay(unit.endDate);
  return (
    <li className="space-y-3 rounded-lg border p-4" data-testid="curriculum-unit">
      <div className="flex flex-wrap items-start justify-between gap-2">
        <div className="min-w-0 space-y-1">
          <p className="font-semibold break-words">{unitName(unit)}</p>
          <p className="text-xs text-muted-foreground">
            {created}
            {(start || end) && ` · ${start || '…'} – ${end || '…'}`}
          </p>
        </div>
        <Badge variant={unit.status === 'completed' ? 'default' : 'outline'}>
          {unit.difficulty || 'n/a'}
        </Badge>
      </div>
      <div className="flex flex-wrap gap-4 text-sm text-muted-foreground">
        <span className="flex items-center gap-1">
          <FileText className="size-4" /> {unit.resources?.length ?? unit.materials ?? 0} materials
        </span>
        <span className="flex items-center gap-1">
          <BookOpen className="size-4" /> {unit.quizzes ?? 0} quizzes
        </span>
      </div>
      <div className="flex flex-wrap gap-2">
        <Button size="sm" variant="outline" onClick={props.onAddMaterial}>
          Add Material
        </Button>
        <Button size="sm" variant="outline" onClick={props.onCreateQuiz}>
          Create Quiz
        </Button>
        <Button size="sm" variant="outline" onClick={props.onSetGoals}>
          Set Goals
        </Button>
      </div>
    </li>
  );
}

function Counter({ title, value, line }: { title: string; value: number; line: string }) {
  return (
    <Card>
      <CardHeader className="pb-2">
        <CardDescription>{title}</CardDescription>
        <CardTitle className="text-3xl">{value}</CardTitle>
      </CardHeader>
      <CardContent className="text-xs text-muted-foreground">{line}</CardContent>
    </Card>
  );
}
