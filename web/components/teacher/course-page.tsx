import { type FormEvent, useState } from 'react';
import { z } from 'zod/mini';
import {
  fileSizeText,
  MATERIAL_FILE_ACCEPT,
  typeForFile,
} from '@/components/teacher/material-types';
import { Button } from '@/components/ui/button';
import { Card, CardContent, CardHeader, CardTitle } from '@/components/ui/card';
import { SelectField } from '@/components/ui/select-field';
import { Input } from '@/components/ui/input';
import { Label } from '@/components/ui/label';
import { Textarea } from '@/components/ui/textarea';
import { useDraft } from '@/hooks/useDraft';
import {
  type Course,
  useCourseAnalytics,
  useCourseEnrollments,
  useCourseForum,
  useCourseTasks,
  useCreateCourseTask,
  useCreateMaterial,
  isInvitation,
  useCourseInvitations,
  useEnrollStudent,
  useFindStudentByEmail,
  useMaterials,
  usePostForumMessage,
  useRenewJoinCode,
  useUploadCourseMaterial,
} from '@/hooks';

const FORUM_POST = z.object({ title: z.string(), content: z.string() });
const EMPTY_POST = { title: '', content: '' };

const MATERIAL_FORM = z.object({
  title: z.string(),
  type: z.string(),
  mode: z.enum(['url', 'file']),
  url: z.string(),
  content: z.string(),
});
type MaterialForm = z.infer<typeof MATERIAL_FORM>;
const EMPTY_MATERIAL: MaterialForm = { title: '', type: 'pdf', mode: 'url', url: '', content: '' };

const TASK_FORM = z.object({ title: z.string(), description: z.string(), dueDate: z.string() });
const EMPTY_TASK = { title: '', description: '', dueDate: '' };

/** One course: its members, materials and tasks, forum and analytics. */
export function CoursePage({ course }: { course: Course }) {
  return (
    <div className="space-y-4">
      <div>
        <h2 className="text-2xl font-bold">{course.title}</h2>
        {course.description && <p className="text-muted-foreground">{course.description}</p>}
      </div>
      <div className="grid gap-4 xl:grid-cols-2">
        <Panel title="Člani tečaja">
          <CourseMembers courseId={course.id} />
        </Panel>
        <Panel title="Koda tečaja in povabila">
          <CourseJoinCode course={course} />
          <SentInvitations courseId={course.id} />
        </Panel>
        <Panel title="Gradiva in naloge">
          <CourseMaterialsTasks courseId={course.id} />
        </Panel>
        <Panel title="Forum tečaja">
          <CourseForum courseId={course.id} userId={course.teacherId} />
        </Panel>
        <Panel title="Analitika tečaja">
          <CourseAnalytics courseId={course.id} />
        </Panel>
      </div>
    </div>
  );
}

function Panel({ title, children }: { title: string; children: React.ReactNode }) {
  return (
    <Card>
      <CardHeader>
        <CardTitle>{title}</CardTitle>
      </CardHeader>
      <CardContent>{children}</CardContent>
    </Card>
  );
}

/** A result line under a form: green for success, red for a failure. */
function Message({ text, failed }: { text: string; failed: boolean }) {
  if (!text) return null;
  return (
    <p
      role={failed ? 'alert' : 'status'}
      className={failed ? 'text-sm text-red-600' : 'text-sm text-green-700 dark:text-green-400'}
    >
      {text}
    </p>
  );
}

function LoadFailed() {
  return <p className="text-sm text-red-600">Podatkov ni bilo mogoče naložiti.</p>;
}

/** The course's join code, to share with students; a new one replaces it (the old stops working). */
export function CourseJoinCode({ course }: { course: Course }) {
  const renew = useRenewJoinCode();
  const [made, setMade] = useState<string | null>(null);
  const [failure, setFailure] = useState('');
  const code = made ?? (typeof course.joinCode === 'string' ? course.joinCode : null);

  const renewCode = () => {
    setFailure('');
    renew.mutate(course.id, {
      onSuccess: (answer) => setMade(answer.joinCode),
      onError: (error) => setFailure(error.message),
    });
  };

  return (
    <div className="space-y-2">
      <p className="text-sm text-muted-foreground">
        Učenci se s kodo vpišejo sami. Nova koda nadomesti staro.
      </p>
      <div className="flex flex-wrap items-center gap-3">
        {code ? (
          <code
            className="rounded-md bg-muted px-3 py-1 font-mono text-lg tracking-widest"
            data-testid="course-join-code"
          >
            {code}
          </code>
        ) : (
          <span className="text-sm text-muted-foreground">Tečaj še nima kode.</span>
        )}
        <Button variant="outline" size="sm" disabled={renew.isPending} onClick={renewCode}>
          {code ? 'Ustvari novo kodo' : 'Ustvari kodo'}
        </Button>
      </div>
      <Message text={failure} failed />
    </div>
  );
}

/** Invitations sent for the course that the students have not accepted (open or declined). */
function SentInvitations({ courseId }: { courseId: string }) {
  const invitations = useCourseInvitations(courseId);
  return (
    <div className="mt-4 space-y-2">
      <h3 className="text-sm font-medium">Poslana povabila</h3>
      {invitations.isLoading ? (
        <p className="text-sm text-muted-foreground">Nalaganje ...</p>
      ) : invitations.isError ? (
        <LoadFailed />
      ) : (invitations.data ?? []).length === 0 ? (
        <p className="text-sm text-muted-foreground">Ni odprtih povabil.</p>
      ) : (
        <ul className="space-y-1 text-sm" aria-label="Poslana povabila">
          {(invitations.data ?? []).map((row) => (
            <li key={row.id} className="flex justify-between gap-2 border-t py-1">
              <span className="truncate">{row.student?.name || row.student?.email || '-'}</span>
              <span className="text-muted-foreground">
                {row.status === 'declined' ? 'zavrnjeno' : 'čaka na odgovor'}
              </span>
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}

export function CourseMembers({ courseId }: { courseId: string }) {
  const members = useCourseEnrollments(courseId);
  const find = useFindStudentByEmail();
  const enroll = useEnrollStudent();
  const [email, setEmail] = useState('');
  const [message, setMessage] = useState({ text: '', failed: false });

  const add = async (event: FormEvent) => {
    event.preventDefault();
    setMessage({ text: '', failed: false });
    try {
      const student = await find.mutateAsync(email.trim());
      if (!student) {
        setMessage({ text: 'Uporabnik z tem emailom ne obstaja.', failed: true });
        return;
      }
      const answer = await enroll.mutateAsync({ courseId, studentId: student.id });
      setEmail('');
      // A student the teacher is not responsible for is invited and joins when they accept.
      setMessage(
        isInvitation(answer)
          ? { text: 'Povabilo poslano. Učenec bo član, ko ga sprejme.', failed: false }
          : { text: 'Član uspešno dodan!', failed: false },
      );
    } catch (error) {
      setMessage({ text: (error as Error).message || 'Napaka pri dodajanju člana.', failed: true });
    }
  };

  return (
    <div className="space-y-3">
      <form onSubmit={(event) => void add(event)} className="flex gap-2">
        <Input
          type="email"
          aria-label="Email učenca"
          placeholder="Email učenca"
          value={email}
          onChange={(event) => setEmail(event.target.value)}
        />
        <Button type="submit" disabled={find.isPending || enroll.isPending}>
          Dodaj člana
        </Button>
      </form>
      <Message {...message} />
      {members.isLoading ? (
        <p className="text-sm text-muted-foreground">Nalaganje ...</p>
      ) : members.isError ? (
        <LoadFailed />
      ) : (
        <div className="overflow-x-auto">
          <table className="w-full text-left text-sm">
            <thead className="text-muted-foreground">
              <tr>
                <th className="py-1 pr-2 font-medium">Ime</th>
                <th className="py-1 pr-2 font-medium">Email</th>
                <th className="py-1 pr-2 font-medium">Status</th>
                <th className="py-1 font-medium">Napredek</th>
              </tr>
            </thead>
            <tbody>
              {(members.data ?? []).map((row) => (
                <tr key={row.id} className="border-t">
                  <td className="py-1 pr-2">{row.student?.name || '-'}</td>
                  <td className="py-1 pr-2">{row.student?.email || '-'}</td>
                  <td className="py-1 pr-2">enrolled</td>
                  <td className="py-1">0 nalog</td>
                </tr>
              ))}
            </tbody>
          </table>
        </div>
      )}
    </div>
  );
}

const PANEL_TYPES = [
  { value: 'pdf', label: 'PDF' },
  { value: 'video', label: 'Video' },
  { value: 'link', label: 'Povezava' },
  { value: 'image', label: 'Slika' },
  { value: 'text', label: 'Besedilo' },
];

export function CourseMaterialsTasks({ courseId }: { courseId: string }) {
  const materials = useMaterials(courseId);
  const tasks = useCourseTasks(courseId);
  const createMaterial = useCreateMaterial();
  const upload = useUploadCourseMaterial();
  const createTask = useCreateCourseTask();
  // What is typed is kept as drafts (a chosen file cannot be: it is chosen again).
  const material = useDraft(`course-material:${courseId}`, MATERIAL_FORM, EMPTY_MATERIAL);
  const { title, type, mode, url, content } = material.value;
  const setTitle = (title: string) => material.patch({ title });
  const setType = (type: string) => material.patch({ type });
  const setMode = (mode: MaterialForm['mode']) => material.patch({ mode });
  const setUrl = (url: string) => material.patch({ url });
  const setContent = (content: string) => material.patch({ content });
  const [file, setFile] = useState<File | null>(null);
  const [materialMessage, setMaterialMessage] = useState({ text: '', failed: false });
  const {
    value: task,
    set: setTask,
    discard: discardTask,
  } = useDraft(`course-task:${courseId}`, TASK_FORM, EMPTY_TASK);
  const [taskMessage, setTaskMessage] = useState({ text: '', failed: false });
  const busy = createMaterial.isPending || upload.isPending;
  const ready = title.trim() !== '' && (mode === 'url' ? url.trim() !== '' : file !== null);

  const addMaterial = async (event: FormEvent) => {
    event.preventDefault();
    setMaterialMessage({ text: '', failed: false });
    try {
      if (mode === 'file' && file) {
        const form = new FormData();
        form.append('file', file);
        form.append('courseId', courseId);
        form.append('title', title);
        form.append('type', type);
        await upload.mutateAsync(form);
      } else {
        await createMaterial.mutateAsync({ courseId, title, type, url, content });
      }
      material.set((form) => ({ ...EMPTY_MATERIAL, mode: form.mode }));
      setFile(null);
      setMaterialMessage({ text: 'Gradivo dodano.', failed: false });
    } catch (error) {
      console.error('Failed to add material:', error);
      setMaterialMessage({ text: (error as Error).message, failed: true });
    }
  };

  const addTask = async (event: FormEvent) => {
    event.preventDefault();
    try {
      await createTask.mutateAsync({ ...task, courseId });
      discardTask();
      setTaskMessage({ text: 'Naloga uspešno dodana!', failed: false });
    } catch (error) {
      setTaskMessage({
        text: (error as Error).message || 'Napaka pri dodajanju naloge.',
        failed: true,
      });
    }
  };

  return (
    <div className="space-y-5">
      <section className="space-y-3">
        <h4 className="font-semibold">Gradiva</h4>
        <form onSubmit={(event) => void addMaterial(event)} className="space-y-3">
          <Input
            aria-label="Naslov gradiva"
            placeholder="Naslov gradiva"
            value={title}
            onChange={(event) => setTitle(event.target.value)}
          />
          <SelectField
            id="panel-material-type"
            label="Vrsta"
            value={type}
            onChange={setType}
            options={PANEL_TYPES}
          />
          <div className="flex items-center gap-2 text-sm">
            <span>Način nalaganja:</span>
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
          {mode === 'url' ? (
            <>
              <Input
                aria-label="URL gradiva"
                placeholder="URL gradiva"
                value={url}
                onChange={(event) => setUrl(event.target.value)}
              />
              {(type === 'text' || type === 'pdf') && (
                <Textarea
                  aria-label="Vsebina (opcijsko)"
                  placeholder="Vsebina (opcijsko)"
                  value={content}
                  onChange={(event) => setContent(event.target.value)}
                />
              )}
            </>
          ) : (
            <FileChooser
              id="panel-material-file"
              file={file}
              onFile={(chosen) => {
                setFile(chosen);
                if (chosen) setType(typeForFile(chosen.type, type));
              }}
            />
          )}
          <Button type="submit" disabled={!ready || busy}>
            {busy ? 'Dodajanje...' : 'Dodaj gradivo'}
          </Button>
          <Message {...materialMessage} />
        </form>
        {materials.isError ? (
          <LoadFailed />
        ) : (
          <ul className="space-y-1 text-sm">
            {(materials.data ?? []).map((material) => (
              <li key={material.id}>
                {material.title} ({material.type}):{' '}
                {material.url && (
                  <a
                    href={material.url}
                    target="_blank"
                    rel="noreferrer"
                    className="text-primary underline"
                  >
                    {material.url}
                  </a>
                )}
              </li>
            ))}
          </ul>
        )}
      </section>
      <section className="space-y-3">
        <h4 className="font-semibold">Naloge</h4>
        <form onSubmit={(event) => void addTask(event)} className="space-y-2">
          <Input
            aria-label="Naslov naloge"
            placeholder="Naslov naloge"
            value={task.title}
            onChange={(event) => setTask({ ...task, title: event.target.value })}
          />
          <Textarea
            aria-label="Opis naloge"
            placeholder="Opis naloge"
            value={task.description}
            onChange={(event) => setTask({ ...task, description: event.target.value })}
          />
          <Input
            type="date"
            aria-label="Rok"
            value={task.dueDate}
            onChange={(event) => setTask({ ...task, dueDate: event.target.value })}
          />
          <Button type="submit" disabled={createTask.isPending}>
            Dodaj nalogo
          </Button>
          <Message {...taskMessage} />
        </form>
        {tasks.isLoading ? (
          <p className="text-sm text-muted-foreground">Nalaganje ...</p>
        ) : tasks.isError ? (
          <LoadFailed />
        ) : (
          <ul className="space-y-1 text-sm">
            {(tasks.data ?? []).map((row) => (
              <li key={row.id}>
                <span className="font-medium">{row.title}</span>: {row.description} Rok:{' '}
                {row.dueDate ? new Date(row.dueDate).toLocaleDateString() : '-'}
              </li>
            ))}
          </ul>
        )}
      </section>
    </div>
  );
}

/** A file field for material forms, with the chosen file's name and size. */
export function FileChooser({
  id,
  file,
  onFile,
  label = 'Izberi datoteko',
  required = false,
}: {
  id: string;
  file: File | null;
  onFile: (file: File | null) => void;
  label?: string;
  required?: boolean;
}) {
  return (
    <div className="space-y-1.5">
      <Label htmlFor={id}>{label}</Label>
      <Input
        id={id}
        type="file"
        accept={MATERIAL_FILE_ACCEPT}
        required={required}
        onChange={(event) => onFile(event.target.files?.[0] ?? null)}
      />
      {file && (
        <p className="text-xs text-muted-foreground">
          Izbrana datoteka: {file.name} ({fileSizeText(file.size)})
        </p>
      )}
    </div>
  );
}

export function CourseForum({ courseId, userId }: { courseId: string; userId: string }) {
  const forum = useCourseForum(courseId);
  const post = usePostForumMessage();
  const draft = useDraft(`course-forum:${courseId}`, FORUM_POST, EMPTY_POST);
  const { title, content } = draft.value;
  const setTitle = (title: string) => draft.patch({ title });
  const setContent = (content: string) => draft.patch({ content });
  const [message, setMessage] = useState({ text: '', failed: false });
  const submit = async (event: FormEvent) => {
    event.preventDefault();
    setMessage({ text: '', failed: false });
    try {
      await post.mutateAsync({ courseId, userId, title, content });
      draft.discard();
      setMessage({ text: 'Sporočilo uspešno dodano!', failed: false });
    } catch (error) {
      setMessage({
        text: (error as Error).message || 'Napaka pri dodajanju sporočila.',
        failed: true,
      });
    }
  };
  return (
    <div className="space-y-3">
      <form onSubmit={(event) => void submit(event)} className="space-y-2">
        <Input
          aria-label="Naslov teme"
          placeholder="Naslov teme"
          value={title}
          onChange={(event) => setTitle(event.target.value)}
        />
        <Textarea
          aria-label="Vsebina sporočila"
          placeholder="Vsebina sporočila"
          value={content}
          onChange={(event) => setContent(event.target.value)}
        />
        <Button type="submit" disabled={post.isPending}>
          Objavi
        </Button>
        <Message {...message} />
      </form>
      {forum.isError ? (
        <LoadFailed />
      ) : (
        <ul className="space-y-2">
          {(forum.data ?? []).map((row) => (
            <li key={row.id} className="rounded border p-2 text-sm">
              <p className="font-medium">{row.title}</p>
              <p>{row.content}</p>
              <p className="text-xs text-muted-foreground">
                Objavil: {row.userId} | {new Date(row.createdAt).toLocaleString()}
              </p>
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}

export function CourseAnalytics({ courseId }: { courseId: string }) {
  const analytics = useCourseAnalytics(courseId);
  if (analytics.isLoading) return <p className="text-sm text-muted-foreground">Nalaganje ...</p>;
  if (analytics.isError || !analytics.data) return <LoadFailed />;
  const { memberCount, avgCompletedTasks, avgScore } = analytics.data;
  if (memberCount === 0)
    return <p className="text-sm text-muted-foreground">Ni podatkov za analitiko.</p>;
  return (
    <dl className="grid grid-cols-3 gap-2 text-center text-sm">
      <div className="rounded-md bg-muted p-2">
        <dt className="text-muted-foreground">Člani</dt>
        <dd className="text-lg font-bold">{memberCount}</dd>
      </div>
      <div className="rounded-md bg-muted p-2">
        <dt className="text-muted-foreground">Povprečno nalog</dt>
        <dd className="text-lg font-bold">{avgCompletedTasks}</dd>
      </div>
      <div className="rounded-md bg-muted p-2">
        <dt className="text-muted-foreground">Povprečni rezultat</dt>
        <dd className="text-lg font-bold">{avgScore}%</dd>
      </div>
    </dl>
  );
}
