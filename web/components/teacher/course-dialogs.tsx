import { type FormEvent, type ReactNode, useState } from 'react';
import { Badge } from '@/components/ui/badge';
import { Button } from '@/components/ui/button';
import {
  Dialog,
  DialogClose,
  DialogContent,
  DialogDescription,
  DialogFooter,
  DialogHeader,
  DialogTitle,
  DialogTrigger,
} from '@/components/ui/dialog';
import { DialogActions } from '@/components/ui/dialog-actions';
import { FormField } from '@/components/ui/form-field';
import { Input } from '@/components/ui/input';
import { Textarea } from '@/components/ui/textarea';
import { type Course, type Material, type Quiz, useCreateCourse, useUpdateCourse } from '@/hooks';

/** A course as the dialogs read it: materials and quizzes always lists. */
export interface CourseWithContent extends Course {
  materials: Material[];
  quizzes: (Pick<Quiz, 'id' | 'title'> & { questions: unknown })[];
  joinCode: string | null;
}

export function withContent(course: Course): CourseWithContent {
  return {
    ...course,
    materials: Array.isArray(course.materials) ? (course.materials as Material[]) : [],
    quizzes: Array.isArray(course.quizzes) ? (course.quizzes as CourseWithContent['quizzes']) : [],
    joinCode: typeof course.joinCode === 'string' ? course.joinCode : null,
  };
}

/** Number of questions of a quiz: a list, or a JSON text of one. */
export function questionCount(questions: unknown): number {
  if (Array.isArray(questions)) return questions.length;
  if (typeof questions === 'string') {
    try {
      const parsed: unknown = JSON.parse(questions);
      return Array.isArray(parsed) ? parsed.length : 0;
    } catch {
      return 0;
    }
  }
  return 0;
}

function CourseFields(props: {
  title: string;
  description: string;
  onTitle: (value: string) => void;
  onDescription: (value: string) => void;
  titlePlaceholder: string;
  descriptionPlaceholder: string;
}) {
  return (
    <div className="space-y-4">
      <FormField id="course-title" label="Naslov tečaja">
        <Input
          required
          value={props.title}
          placeholder={props.titlePlaceholder}
          onChange={(event) => props.onTitle(event.target.value)}
        />
      </FormField>
      <FormField id="course-description" label="Opis tečaja">
        <Textarea
          rows={3}
          value={props.description}
          placeholder={props.descriptionPlaceholder}
          onChange={(event) => props.onDescription(event.target.value)}
        />
      </FormField>
    </div>
  );
}

export function CreateCourseDialog({ children }: { children: ReactNode }) {
  const [open, setOpen] = useState(false);
  const [title, setTitle] = useState('');
  const [description, setDescription] = useState('');
  const create = useCreateCourse();
  const submit = async (event: FormEvent) => {
    event.preventDefault();
    try {
      await create.mutateAsync({ title, description });
      setTitle('');
      setDescription('');
      setOpen(false);
    } catch {
      // The error box shows the failure.
    }
  };
  return (
    <Dialog open={open} onOpenChange={setOpen}>
      <DialogTrigger asChild>{children}</DialogTrigger>
      <DialogContent aria-describedby={undefined}>
        <form onSubmit={(event) => void submit(event)} className="space-y-4">
          <DialogHeader>
            <DialogTitle>Ustvari nov tečaj</DialogTitle>
          </DialogHeader>
          <CourseFields
            title={title}
            description={description}
            onTitle={setTitle}
            onDescription={setDescription}
            titlePlaceholder="Matematika 1. razred"
            descriptionPlaceholder="Opis tečaja..."
          />
          <DialogActions
            cancelText="Prekliči"
            submitText="Ustvari tečaj"
            pendingText="Ustvarjanje..."
            pending={create.isPending}
            error={create.error?.message}
          />
        </form>
      </DialogContent>
    </Dialog>
  );
}

export function EditCourseDialog({
  children,
  course,
}: {
  children: ReactNode;
  course: Course | null;
}) {
  const [open, setOpen] = useState(false);
  const [title, setTitle] = useState('');
  const [description, setDescription] = useState('');
  const update = useUpdateCourse();
  const openChange = (next: boolean) => {
    // Every opening starts from the course as it is.
    if (next) {
      setTitle(course?.title ?? '');
      setDescription(course?.description ?? '');
      update.reset();
    }
    setOpen(next);
  };
  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (!course) return;
    try {
      await update.mutateAsync({ id: course.id, title, description });
      setOpen(false);
    } catch {
      // The error box shows the failure.
    }
  };
  return (
    <Dialog open={open} onOpenChange={openChange}>
      <DialogTrigger asChild>{children}</DialogTrigger>
      <DialogContent aria-describedby={undefined}>
        <form onSubmit={(event) => void submit(event)} className="space-y-4">
          <DialogHeader>
            <DialogTitle>Uredi tečaj</DialogTitle>
          </DialogHeader>
          <CourseFields
            title={title}
            description={description}
            onTitle={setTitle}
            onDescription={setDescription}
            titlePlaceholder="Vnesite naslov tečaja"
            descriptionPlaceholder="Vnesite opis tečaja"
          />
          <DialogActions
            cancelText="Prekliči"
            submitText="Posodobi"
            pendingText="Posodabljanje..."
            pending={update.isPending}
            error={update.error && 'Napaka pri posodabljanju tečaja. Poskusite znova.'}
          />
        </form>
      </DialogContent>
    </Dialog>
  );
}

export function CourseDetailDialog({
  children,
  course,
}: {
  children: ReactNode;
  course: CourseWithContent;
}) {
  const counters = [
    ['Gradiv', course.materials.length],
    ['Kvizi', course.quizzes.length],
    ['Učencev', 0],
  ] as const;
  return (
    <Dialog>
      <DialogTrigger asChild>{children}</DialogTrigger>
      <DialogContent className="max-h-[90vh] overflow-y-auto">
        <DialogHeader>
          <DialogTitle>{course.title}</DialogTitle>
          <DialogDescription>Opis</DialogDescription>
        </DialogHeader>
        <p className="text-sm">{course.description || 'Ni opisa'}</p>
        <div className="grid grid-cols-3 gap-2 text-center">
          {counters.map(([label, value]) => (
            <div key={label} className="rounded-lg border p-2">
              <p className="text-xl font-bold">{value}</p>
              <p className="text-xs text-muted-foreground">{label}</p>
            </div>
          ))}
        </div>
        <h4 className="font-semibold">Gradiva</h4>
        {course.materials.length === 0 ? (
          <p className="text-sm text-muted-foreground">Ni gradiv v tem tečaju</p>
        ) : (
          <ul className="space-y-2">
            {course.materials.map((material) => (
              <li
                key={material.id}
                className="flex items-center justify-between rounded border p-2 text-sm"
              >
                <span>
                  <span className="block font-medium">{material.title}</span>
                  <span className="text-xs text-muted-foreground">{material.type}</span>
                </span>
                <Badge variant="secondary">{material.type}</Badge>
              </li>
            ))}
          </ul>
        )}
        <h4 className="font-semibold">Kvizi</h4>
        {course.quizzes.length === 0 ? (
          <p className="text-sm text-muted-foreground">Ni kvizov v tem tečaju</p>
        ) : (
          <ul className="space-y-2">
            {course.quizzes.map((quiz) => (
              <li
                key={quiz.id}
                className="flex items-center justify-between rounded border p-2 text-sm"
              >
                <span>
                  <span className="block font-medium">{quiz.title}</span>
                  <span className="text-xs text-muted-foreground">
                    {questionCount(quiz.questions)} vprašanj
                  </span>
                </span>
                <Badge variant="secondary">Kviz</Badge>
              </li>
            ))}
          </ul>
        )}
        <DialogFooter>
          <DialogClose asChild>
            <Button variant="outline">Zapri</Button>
          </DialogClose>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}
