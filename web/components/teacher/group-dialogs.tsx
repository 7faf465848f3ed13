import { type FormEvent, type ReactNode, useEffect, useState } from 'react';
import { Checkbox } from '@/components/ui/checkbox';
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
import { Label } from '@/components/ui/label';
import { Textarea } from '@/components/ui/textarea';
import {
  type Group,
  useAssignQuizToGroup,
  useCreateGroup,
  useQuizzes,
  useStudents,
  useUpdateGroup,
} from '@/hooks';

/** Ticking adds a student at the end of the selection; unticking takes them out. */
export function toggled(selection: string[], id: string, ticked: boolean): string[] {
  const without = selection.filter((s) => s !== id);
  return ticked ? [...without, id] : without;
}

/** One tick box per student the teacher manages, labelled with the name or else the e-mail. */
function StudentChoice({
  selected,
  onChange,
  idPrefix,
}: {
  selected: string[];
  onChange: (next: string[]) => void;
  idPrefix: string;
}) {
  const students = useStudents();
  const list = students.data ?? [];
  if (list.length === 0) {
    return <p className="text-sm text-muted-foreground">Ni učencev na voljo</p>;
  }
  return (
    <div className="max-h-48 space-y-2 overflow-y-auto rounded-md border p-3">
      {list.map((student) => {
        const id = `${idPrefix}-${student.id}`;
        return (
          <div key={student.id} className="flex items-center gap-2">
            <Checkbox
              id={id}
              checked={selected.includes(student.id)}
              onCheckedChange={(checked) =>
                onChange(toggled(selected, student.id, checked === true))
              }
            />
            <Label htmlFor={id} className="font-normal">
              {student.name || student.email}
            </Label>
          </div>
        );
      })}
    </div>
  );
}

export function CreateGroupDialog({ children }: { children: ReactNode }) {
  const [open, setOpen] = useState(false);
  const [name, setName] = useState('');
  const [description, setDescription] = useState('');
  const [memberIds, setMemberIds] = useState<string[]>([]);
  const create = useCreateGroup();
  const submit = async (event: FormEvent) => {
    event.preventDefault();
    try {
      await create.mutateAsync({ name, description, memberIds });
      setName('');
      setDescription('');
      setMemberIds([]);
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
            <DialogTitle>Ustvari novo skupino</DialogTitle>
          </DialogHeader>
          <FormField id="group-name" label="Ime skupine">
            <Input
              required
              value={name}
              placeholder="Matematika skupina A"
              onChange={(event) => setName(event.target.value)}
            />
          </FormField>
          <FormField id="group-description" label="Opis skupine">
            <Textarea
              rows={2}
              value={description}
              placeholder="Opis skupine..."
              onChange={(event) => setDescription(event.target.value)}
            />
          </FormField>
          <FieldGroup id="new-members" label="Dodaj učence v skupino">
            <StudentChoice selected={memberIds} onChange={setMemberIds} idPrefix="new-member" />
          </FieldGroup>
          <DialogActions
            cancelText="Prekliči"
            submitText="Ustvari skupino"
            pendingText="Ustvarjanje..."
            pending={create.isPending}
            error={create.error?.message}
          />
        </form>
      </DialogContent>
    </Dialog>
  );
}

export function EditGroupDialog({ group, children }: { group: Group; children: ReactNode }) {
  const [open, setOpen] = useState(false);
  const [name, setName] = useState('');
  const [description, setDescription] = useState('');
  const [memberIds, setMemberIds] = useState<string[]>([]);
  const update = useUpdateGroup();
  // The fields follow the group whenever it changes; cancelled edits stay until then.
  useEffect(() => {
    setName(group.name);
    setDescription(group.description ?? '');
    setMemberIds((group.members ?? []).map((member) => member.studentId));
  }, [group]);
  const submit = async (event: FormEvent) => {
    event.preventDefault();
    try {
      await update.mutateAsync({ id: group.id, name, description, memberIds });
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
            <DialogTitle>Uredi skupino</DialogTitle>
          </DialogHeader>
          <FormField id={`edit-name-${group.id}`} label="Ime">
            <Input required value={name} onChange={(event) => setName(event.target.value)} />
          </FormField>
          <FormField id={`edit-description-${group.id}`} label="Opis">
            <Textarea
              rows={2}
              value={description}
              onChange={(event) => setDescription(event.target.value)}
            />
          </FormField>
          <FieldGroup id={`edit-members-${group.id}`} label="Člani">
            <StudentChoice
              selected={memberIds}
              onChange={setMemberIds}
              idPrefix={`edit-member-${group.id}`}
            />
          </FieldGroup>
          <DialogActions
            cancelText="Prekliči"
            submitText="Shrani"
            pendingText="Shranjevanje..."
            pending={update.isPending}
            error={update.error?.message}
          />
        </form>
      </DialogContent>
    </Dialog>
  );
}

export function AssignTaskDialog({ groupId, children }: { groupId: string; children: ReactNode }) {
  const [open, setOpen] = useState(false);
  const [quizId, setQuizId] = useState('');
  const [title, setTitle] = useState('');
  const [courseId, setCourseId] = useState('');
  const quizzes = useQuizzes();
  const assign = useAssignQuizToGroup();
  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (!quizId && (!title || !courseId)) {
      window.alert('Prosimo, vnesite naslov in izberite tečaj za novo nalogo');
      return;
    }
    try {
      await assign.mutateAsync(quizId ? { groupId, quizId } : { groupId, title, courseId });
      setOpen(false);
    } catch {
      // The dialog stays open.
    }
  };
  return (
    <Dialog open={open} onOpenChange={setOpen}>
      <DialogTrigger asChild>{children}</DialogTrigger>
      <DialogContent aria-describedby={undefined}>
        <form onSubmit={(event) => void submit(event)} className="space-y-4">
          <DialogHeader>
            <DialogTitle>Dodeli nalogo skupini</DialogTitle>
          </DialogHeader>
          <SelectField
            id={`assign-quiz-${groupId}`}
            label="Izberi obstoječ kviz"
            value={quizId}
            onChange={setQuizId}
            placeholder="Izberi kviz"
            options={(quizzes.data ?? []).map((quiz) => ({ value: quiz.id, label: quiz.title }))}
          />
          <div className="space-y-3">
            <p className="text-sm font-medium">Ali ustvarite novo nalogo</p>
            <FormField id={`assign-title-${groupId}`} label="Naslov nove naloge">
              <Input
                value={title}
                placeholder="Naslov naloge"
                onChange={(event) => setTitle(event.target.value)}
              />
            </FormField>
            <FormField id={`assign-course-${groupId}`} label="Tečaj (ID)">
              <Input
                value={courseId}
                placeholder="ID tečaja"
                onChange={(event) => setCourseId(event.target.value)}
              />
            </FormField>
          </div>
          <DialogActions
            cancelText="Prekliči"
            submitText="Dodeli"
            pendingText="Dodeljevanje..."
            pending={assign.isPending}
          />
        </form>
      </DialogContent>
    </Dialog>
  );
}
