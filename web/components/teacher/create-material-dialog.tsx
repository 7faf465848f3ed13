import { type FormEvent, type ReactNode, useState } from 'react';
import { z } from 'zod/mini';
import { FileChooser } from '@/components/teacher/course-page';
import { MATERIAL_TYPES, typeForFile } from '@/components/teacher/material-types';
import { Button } from '@/components/ui/button';
import {
  Dialog,
  DialogContent,
  DialogHeader,
  DialogTitle,
  DialogTrigger,
} from '@/components/ui/dialog';
import { DialogActions } from '@/components/ui/dialog-actions';
import { FieldGroup, FormField } from '@/components/ui/form-field';
import { SelectField } from '@/components/ui/select-field';
import { Input } from '@/components/ui/input';
import { Textarea } from '@/components/ui/textarea';
import { useCourses, useCreateMaterial } from '@/hooks';
import { useDraft } from '@/hooks/useDraft';

const NO_COURSE = 'none';

interface MaterialDialogProps {
  children: ReactNode;
  /** The teacher's dialog offers a course; the student's has none. */
  withCourse: boolean;
}

const MATERIAL_DRAFT = z.object({
  title: z.string(),
  mode: z.enum(['url', 'file']),
  type: z.string(),
  url: z.string(),
  content: z.string(),
  courseId: z.string(),
});
type MaterialDraft = z.infer<typeof MATERIAL_DRAFT>;
const EMPTY_DRAFT: MaterialDraft = {
  title: '',
  mode: 'url',
  type: 'text',
  url: '',
  content: '',
  courseId: NO_COURSE,
};

function MaterialDialog({ children, withCourse }: MaterialDialogProps) {
  const [open, setOpen] = useState(false);
  // What is typed is kept as a draft (a chosen file cannot be: it is chosen again).
  const draft = useDraft(
    withCourse ? 'material-dialog:course' : 'material-dialog:own',
    MATERIAL_DRAFT,
    EMPTY_DRAFT,
  );
  const { title, mode, type, url, content, courseId } = draft.value;
  const setTitle = (title: string) => draft.patch({ title });
  const setMode = (mode: MaterialDraft['mode']) => draft.patch({ mode });
  const setType = (type: string) => draft.patch({ type });
  const setUrl = (url: string) => draft.patch({ url });
  const setContent = (content: string) => draft.patch({ content });
  const setCourseId = (courseId: string) => draft.patch({ courseId });
  const [file, setFile] = useState<File | null>(null);
  const create = useCreateMaterial();

  const reset = () => {
    draft.discard();
    setFile(null);
  };

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    const course = withCourse && courseId !== NO_COURSE ? courseId : undefined;
    let body: FormData | Record<string, unknown>;
    if (mode === 'file' && file) {
      const form = new FormData();
      form.append('title', title);
      form.append('type', type);
      form.append('file', file);
      if (content) form.append('content', content);
      if (course) form.append('courseId', course);
      body = form;
    } else {
      // Video and image materials in URL mode carry neither address nor content.
      const plain = {
        title,
        type,
        url: type === 'link' ? url : '',
        content: type === 'text' || type === 'pdf' ? content : '',
      };
      body = course ? { ...plain, courseId: course } : plain;
    }
    try {
      await create.mutateAsync(body);
      reset();
      setOpen(false);
    } catch {
      // The error box shows the failure.
    }
  };

  return (
    <Dialog open={open} onOpenChange={setOpen}>
      <DialogTrigger asChild>{children}</DialogTrigger>
      <DialogContent className="max-h-[90vh] overflow-y-auto" aria-describedby={undefined}>
        <form onSubmit={(event) => void submit(event)} className="space-y-4">
          <DialogHeader>
            <DialogTitle>Dodaj novo gradivo</DialogTitle>
          </DialogHeader>
          <FormField id="material-title" label="Naslov gradiva">
            <Input
              required
              placeholder="Naslov gradiva"
              value={title}
              onChange={(event) => setTitle(event.target.value)}
            />
          </FormField>
          <FieldGroup id="material-upload-mode" label="Način nalaganja">
            <div className="flex gap-2">
              <Button
                type="button"
                size="sm"
                variant={mode === 'url' ? 'default' : 'outline'}
                onClick={() => setMode('url')}
              >
                URL
              </Button>
              <Button
                type="button"
                size="sm"
                variant={mode === 'file' ? 'default' : 'outline'}
                onClick={() => setMode('file')}
              >
                Datoteka
              </Button>
            </div>
          </FieldGroup>
          <SelectField
            id="material-type"
            label="Vrsta gradiva"
            value={type}
            onChange={setType}
            options={MATERIAL_TYPES}
            placeholder="Izberi vrsto"
          />
          {mode === 'file' ? (
            <FileChooser
              id="material-file"
              required
              file={file}
              onFile={(chosen) => {
                setFile(chosen);
                if (chosen) setType(typeForFile(chosen.type, type));
              }}
            />
          ) : (
            <>
              {type === 'link' && (
                <FormField id="material-url" label="URL povezava">
                  <Input
                    type="url"
                    required
                    placeholder="https://example.com"
                    value={url}
                    onChange={(event) => setUrl(event.target.value)}
                  />
                </FormField>
              )}
              {(type === 'text' || type === 'pdf') && (
                <FormField id="material-content" label="Vsebina">
                  <Textarea
                    required
                    rows={4}
                    placeholder="Vnesite vsebino gradiva..."
                    value={content}
                    onChange={(event) => setContent(event.target.value)}
                  />
                </FormField>
              )}
            </>
          )}
          {withCourse && <CourseChoice value={courseId} onChange={setCourseId} />}
          <DialogActions
            cancelText="Prekliči"
            submitText="Dodaj gradivo"
            pendingText="Dodajanje..."
            pending={create.isPending}
            error={create.error?.message}
          />
        </form>
      </DialogContent>
    </Dialog>
  );
}

/** "Poveži s tečajem": no course, or one of the teacher's courses. */
function CourseChoice({ value, onChange }: { value: string; onChange: (id: string) => void }) {
  const courses = useCourses();
  return (
    <SelectField
      id="material-course"
      label="Poveži s tečajem (opcijsko)"
      value={value}
      onChange={onChange}
      placeholder="Izberi tečaj"
      options={[
        { value: NO_COURSE, label: 'Brez tečaja' },
        ...(courses.data ?? []).map((course) => ({ value: course.id, label: course.title })),
      ]}
    />
  );
}

export function CreateMaterialDialog({ children }: { children: ReactNode }) {
  return <MaterialDialog withCourse>{children}</MaterialDialog>;
}

/** The student dashboard's variant: no course, and its JSON always title, type, url and content. */
export function CreateStudentMaterialDialog({ children }: { children: ReactNode }) {
  return <MaterialDialog withCourse={false}>{children}</MaterialDialog>;
}
