import { Plus, Users } from 'lucide-react';
import { type FormEvent, type ReactNode, useState } from 'react';
import { SectionHeading } from '@/components/student/dashboard/sections/section-heading';
import { FileChooser } from '@/components/teacher/course-page';
import { MATERIAL_TYPES, shortDate, typeForFile } from '@/components/teacher/material-types';
import { MaterialLink } from '@/components/teacher/materials-section';
import { Avatar, AvatarFallback } from '@/components/ui/avatar';
import { Badge } from '@/components/ui/badge';
import { Button } from '@/components/ui/button';
import { Card, CardContent, CardDescription, CardHeader, CardTitle } from '@/components/ui/card';
import {
  Dialog,
  DialogContent,
  DialogHeader,
  DialogTitle,
  DialogTrigger,
} from '@/components/ui/dialog';
import { DialogActions } from '@/components/ui/dialog-actions';
import { FormField } from '@/components/ui/form-field';
import { SelectField } from '@/components/ui/select-field';
import { Input } from '@/components/ui/input';
import { Textarea } from '@/components/ui/textarea';
import {
  type StudentProfile,
  useAssignMaterialToStudent,
  useCreateStudent,
  useDeleteStudent,
  useStudentMaterials,
  useStudentProfile,
  useStudents,
} from '@/hooks';

export function StudentsSection() {
  const students = useStudents();
  const [chosen, setChosen] = useState('');
  const profile = useStudentProfile(chosen);

  if (chosen && profile.data) {
    return <StudentPage profile={profile.data} onBack={() => setChosen('')} />;
  }
  const list = students.data ?? [];
  return (
    <div className="space-y-6">
      <div className="flex flex-wrap items-end justify-between gap-3">
        <SectionHeading title="Učenci" line="Upravljajte svoje učence" />
        <CreateStudentDialog>
          <Button>
            <Plus aria-hidden="true" />
            Dodaj učenca
          </Button>
        </CreateStudentDialog>
      </div>
      {students.isLoading ? (
        <p className="text-sm text-muted-foreground">Nalaganje ...</p>
      ) : students.isError ? (
        <p role="alert" className="text-sm text-red-600">
          Učencev ni bilo mogoče naložiti.
        </p>
      ) : list.length === 0 ? (
        <Card>
          <CardContent className="flex flex-col items-center gap-2 p-8 text-center">
            <Users aria-hidden="true" className="size-8 text-muted-foreground" />
            <p className="font-semibold">Ni učencev</p>
            <p className="text-sm text-muted-foreground">Dodajte prvega učenca</p>
            <CreateStudentDialog>
              <Button>Dodaj prvega učenca</Button>
            </CreateStudentDialog>
          </CardContent>
        </Card>
      ) : (
        <div className="grid gap-4 md:grid-cols-2 xl:grid-cols-3">
          {list.map((student) => (
            <Card
              key={student.id}
              className="cursor-pointer transition-colors hover:bg-accent/40"
              onClick={() => setChosen(student.id)}
              data-testid="student-card"
            >
              <CardContent className="flex items-start gap-3 p-4">
                <Avatar>
                  <AvatarFallback>{(student.name || 'U').charAt(0).toUpperCase()}</AvatarFallback>
                </Avatar>
                <div className="min-w-0 flex-1 space-y-1">
                  <p className="font-semibold">{student.name || 'Brez imena'}</p>
                  <p className="truncate text-sm text-muted-foreground">{student.email}</p>
                  <p className="text-xs text-muted-foreground">
                    Registriran: {shortDate(student.createdAt)}
                  </p>
                  <Button size="sm" variant="outline">
                    Ogled profila
                  </Button>
                </div>
              </CardContent>
            </Card>
          ))}
        </div>
      )}
      {profile.isError && (
        <p role="alert" className="text-sm text-red-600">
          Profila učenca ni bilo mogoče naložiti.
        </p>
      )}
    </div>
  );
}

function Badges({ items, danger }: { items: string[] | undefined; danger?: boolean }) {
  if (!items?.length) return <p className="text-sm text-muted-foreground">Ni podatkov</p>;
  return (
    <div className="flex flex-wrap gap-2">
      {items.map((item) => (
        <Badge key={item} variant={danger ? 'destructive' : 'secondary'}>
          {item}
        </Badge>
      ))}
    </div>
  );
}

function StudentPage({ profile, onBack }: { profile: StudentProfile; onBack: () => void }) {
  const student = profile.student;
  const materials = useStudentMaterials(student.id);
  const remove = useDeleteStudent();
  const [assigning, setAssigning] = useState(false);

  const deleteStudent = async () => {
    if (
      !window.confirm(
        'Potrdite izbris učenca. To je trajno in bo odstranilo vse povezave z učencem.',
      )
    )
      return;
    try {
      await remove.mutateAsync(student.id);
      onBack();
    } catch {
      window.alert('Napaka pri brisanju učenca');
    }
  };

  const stats = [
    ['Skupni čas učenja', `${Math.round(profile.totalStudyTime / 60)} min`],
    ['Dokončani kvizi', String(profile.completedQuizzes)],
    ['Povprečni rezultat', `${profile.averageScore}%`],
    ['Zaporedje učenja', `${profile.learningStreak} dni`],
  ];

  return (
    <div className="space-y-4">
      <Button variant="ghost" onClick={onBack}>
        ← Nazaj na učence
      </Button>
      <div className="flex flex-wrap items-center justify-between gap-3">
        <div>
          <h2 className="text-2xl font-bold">{student.name || 'Učenec'}</h2>
          <p className="text-muted-foreground">{student.email}</p>
        </div>
        <div className="flex gap-2">
          <Button onClick={() => setAssigning(true)}>Dodeli gradivo</Button>
          <Button
            variant="destructive"
            onClick={() => void deleteStudent()}
            disabled={remove.isPending}
          >
            Izbriši učenca
          </Button>
        </div>
      </div>
      <Card>
        <CardHeader>
          <CardTitle>Statistika učenja</CardTitle>
        </CardHeader>
        <CardContent className="grid grid-cols-2 gap-3 md:grid-cols-4">
          {stats.map(([label, value]) => (
            <div key={label} className="rounded-md bg-muted p-3">
              <p className="text-xs text-muted-foreground">{label}</p>
              <p className="text-lg font-bold">{value}</p>
            </div>
          ))}
        </CardContent>
      </Card>
      <div className="grid gap-4 md:grid-cols-2">
        <Card>
          <CardHeader>
            <CardTitle>Močne strani</CardTitle>
          </CardHeader>
          <CardContent>
            <Badges items={profile.strengths} />
          </CardContent>
        </Card>
        <Card>
          <CardHeader>
            <CardTitle>Šibke točke</CardTitle>
          </CardHeader>
          <CardContent>
            <Badges items={profile.weaknesses} danger />
          </CardContent>
        </Card>
      </div>
      <Card>
        <CardHeader>
          <CardTitle>Dodeljena gradiva</CardTitle>
          <CardDescription>Gradiva, ki so dodeljena temu učencu</CardDescription>
        </CardHeader>
        <CardContent className="space-y-3">
          {materials.isError ? (
            <p role="alert" className="text-sm text-red-600">
              Gradiv ni bilo mogoče naložiti.
            </p>
          ) : !materials.data?.length ? (
            <p className="text-sm text-muted-foreground">Še ni dodeljenih gradiv</p>
          ) : (
            materials.data.map((material) => (
              <div key={material.id} className="space-y-1 rounded-md border p-3">
                <p className="font-medium">{material.title}</p>
                <p className="text-xs text-muted-foreground">
                  Vrsta: {material.type} • {shortDate(material.createdAt)}
                </p>
                {material.course && <p className="text-xs">Tečaj: {material.course.title}</p>}
                {material.content && <p className="line-clamp-2 text-sm">{material.content}</p>}
                <MaterialLink material={material} />
              </div>
            ))
          )}
        </CardContent>
      </Card>
      {assigning && (
        <AssignMaterialOverlay studentId={student.id} onClose={() => setAssigning(false)} />
      )}
    </div>
  );
}

function AssignMaterialOverlay({ studentId, onClose }: { studentId: string; onClose: () => void }) {
  const assign = useAssignMaterialToStudent();
  const [title, setTitle] = useState('');
  const [type, setType] = useState('text');
  const [mode, setMode] = useState<'url' | 'file'>('url');
  const [url, setUrl] = useState('');
  const [content, setContent] = useState('');
  const [file, setFile] = useState<File | null>(null);

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    let materialData: FormData | Record<string, unknown>;
    if (mode === 'file' && file) {
      materialData = new FormData();
      materialData.append('title', title);
      materialData.append('type', type);
      materialData.append('file', file);
      if (content) materialData.append('content', content);
    } else {
      materialData = { title, type, url, content };
    }
    try {
      await assign.mutateAsync({ studentId, materialData });
      onClose();
    } catch {
      // The overlay stays open with the error box.
    }
  };

  return (
    <Dialog open onOpenChange={(open) => !open && onClose()}>
      <DialogContent aria-describedby={undefined} className="max-h-[90vh] overflow-y-auto">
        <form onSubmit={(event) => void submit(event)} className="space-y-4">
          <DialogHeader>
            <DialogTitle>Dodeli gradivo</DialogTitle>
          </DialogHeader>
          <FormField id="assign-title" label="Naslov">
            <Input
              placeholder="Naslov gradiva"
              value={title}
              onChange={(event) => setTitle(event.target.value)}
            />
          </FormField>
          <div className="flex items-center gap-2 text-sm">
            <span>Način nalaganja</span>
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
          <SelectField
            id="assign-type"
            label="Vrsta"
            value={type}
            onChange={setType}
            options={MATERIAL_TYPES}
          />
          {mode === 'file' ? (
            <FileChooser
              id="assign-file"
              file={file}
              onFile={(chosen) => {
                setFile(chosen);
                if (chosen) setType((current) => typeForFile(chosen.type, current));
              }}
            />
          ) : (
            <>
              {type === 'link' && (
                <FormField id="assign-url" label="URL">
                  <Input
                    type="url"
                    placeholder="https://"
                    value={url}
                    onChange={(event) => setUrl(event.target.value)}
                  />
                </FormField>
              )}
              {(type === 'text' || type === 'pdf') && (
                <FormField id="assign-content" label="Vsebina">
                  <Textarea
                    rows={4}
                    placeholder="Vnesite vsebino gradiva"
                    value={content}
                    onChange={(event) => setContent(event.target.value)}
                  />
                </FormField>
              )}
            </>
          )}
          <DialogActions
            cancelText="Prekliči"
            submitText="Dodeli"
            pendingText="Dodeljevanje..."
            pending={assign.isPending}
            error={assign.error?.message}
          />
        </form>
      </DialogContent>
    </Dialog>
  );
}

export function CreateStudentDialog({ children }: { children: ReactNode }) {
  const [open, setOpen] = useState(false);
  const [fields, setFields] = useState({ email: '', name: '', password: '' });
  const create = useCreateStudent();
  const submit = async (event: FormEvent) => {
    event.preventDefault();
    try {
      await create.mutateAsync(fields);
      setFields({ email: '', name: '', password: '' });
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
            <DialogTitle>Dodaj učenca</DialogTitle>
          </DialogHeader>
          <FormField id="student-email" label="Email">
            <Input
              type="email"
              required
              placeholder="ucenec@sola.si"
              value={fields.email}
              onChange={(event) => setFields({ ...fields, email: event.target.value })}
            />
          </FormField>
          <FormField id="student-name" label="Ime in priimek">
            <Input
              required
              placeholder="Ana Novak"
              value={fields.name}
              onChange={(event) => setFields({ ...fields, name: event.target.value })}
            />
          </FormField>
          <FormField id="student-password" label="Geslo">
            <Input
              type="password"
              required
              placeholder="Vnesite geslo"
              value={fields.password}
              onChange={(event) => setFields({ ...fields, password: event.target.value })}
            />
          </FormField>
          <DialogActions
            cancelText="Prekliči"
            submitText="Dodaj učenca"
            pendingText="Dodajanje..."
            pending={create.isPending}
            error={create.error?.message}
          />
        </form>
      </DialogContent>
    </Dialog>
  );
}
