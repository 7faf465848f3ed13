import { Crown, GraduationCap, Heart, Plus, School, Search } from 'lucide-react';
import { type FormEvent, useState } from 'react';
import { Badge } from '@/components/ui/badge';
import { Button } from '@/components/ui/button';
import { Card, CardContent } from '@/components/ui/card';
import { Checkbox } from '@/components/ui/checkbox';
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
import { Label } from '@/components/ui/label';
import {
  Select,
  SelectContent,
  SelectItem,
  SelectTrigger,
  SelectValue,
} from '@/components/ui/select';
import { Spinner } from '@/components/ui/spinner';
import {
  type AccountForm,
  type AdminAccount,
  useAdminUsers,
  useCreateUser,
  useDecideRegistration,
  useDeleteUser,
  useUpdateUser,
} from '@/hooks/useAdmin';
import type { Role } from '@/lib/auth-client';
import { cn } from '@/lib/utils';

/** Role colours carry white text: each keeps at least 4.5:1 contrast with it. */
export const ROLES: { role: Role; label: string; colour: string; icon: typeof Crown }[] = [
  { role: 'ADMIN', label: 'Admin', colour: 'bg-yellow-700', icon: Crown },
  { role: 'TEACHER', label: 'Učitelj', colour: 'bg-blue-600', icon: School },
  { role: 'STUDENT', label: 'Učenec', colour: 'bg-green-700', icon: GraduationCap },
  { role: 'PARENT', label: 'Starš', colour: 'bg-purple-700', icon: Heart },
];
const roleInfo = (role: Role) =>
  ROLES.find((r) => r.role === role) ?? { role, label: role, colour: 'bg-gray-600', icon: Crown };
const NO_TEACHER = 'none';
/** The role chooser's order: the most common account first. */
const ROLE_CHOICES = (['STUDENT', 'TEACHER', 'PARENT', 'ADMIN'] as const).map((role) => ({
  value: role,
  label: roleInfo(role).label,
}));

const EMPTY_FORM: AccountForm = { name: '', email: '', role: 'STUDENT', password: '' };

/** A row is shown when its name or e-mail holds the search text (any case) and its role passes the filter. */
export function filterAccounts(rows: AdminAccount[], search: string, role: string) {
  const needle = search.toLowerCase();
  return rows.filter(
    (row) =>
      ((row.name ?? '').toLowerCase().includes(needle) ||
        row.email.toLowerCase().includes(needle)) &&
      (role === 'all' || row.role === role),
  );
}

const shortDate = (iso: string | null) =>
  iso ? new Date(iso).toLocaleDateString('sl-SI') : 'Nikoli';

/** The server's reason under the page's own failure text. */
const failure = (text: string, error: Error) => `${text}\n${error.message}`;

/** The administrators' account manager: counts, search, role filter, create/edit/delete dialogs. */
export function AdminUsersSection() {
  const users = useAdminUsers();
  const createUser = useCreateUser();
  const updateUser = useUpdateUser();
  const deleteUser = useDeleteUser();
  const [search, setSearch] = useState('');
  const [roleFilter, setRoleFilter] = useState('all');
  const [dialog, setDialog] = useState<'create' | 'edit' | null>(null);
  const [editing, setEditing] = useState<AdminAccount | null>(null);
  const [form, setForm] = useState<AccountForm>(EMPTY_FORM);

  if (users.isPending) {
    return (
      <div role="status" className="flex flex-col items-center gap-3 py-16">
        <Spinner className="size-8 text-primary" />
        <p className="text-muted-foreground">Nalaganje uporabnikov...</p>
      </div>
    );
  }
  if (users.isError) {
    return (
      <div className="flex flex-col items-center gap-3 py-16 text-center">
        <p className="font-medium text-destructive">Failed to load users</p>
        <p className="text-sm text-muted-foreground">{users.error.message}</p>
        <Button onClick={() => void users.refetch()}>Poskusi znova</Button>
      </div>
    );
  }

  const rows = users.data;
  const shown = filterAccounts(rows, search, roleFilter);
  // Only approved teachers can be made responsible for a student.
  const teachers = rows.filter((r) => r.role === 'TEACHER' && !r.awaitingApproval);
  const requests = rows.filter((r) => r.awaitingApproval);
  const teacherName = (id: string | null | undefined) => {
    const found = id ? rows.find((r) => r.id === id) : undefined;
    return found ? found.name || found.email : null;
  };
  const parents = rows.filter((r) => r.role === 'PARENT');

  const closeDialog = () => {
    setDialog(null);
    setEditing(null);
    setForm(EMPTY_FORM);
  };
  const openEdit = (row: AdminAccount) => {
    setEditing(row);
    setForm({
      name: row.name ?? '',
      email: row.email,
      role: row.role,
      password: '',
      teacherId: row.teacherId ?? null,
      parentIds: row.parentIds ?? [],
    });
    setDialog('edit');
  };

  const submit = (event: FormEvent) => {
    event.preventDefault();
    // Links travel only for students; the password only when one was typed.
    const body: AccountForm = { name: form.name, email: form.email, role: form.role };
    if (form.password) body.password = form.password;
    if (form.role === 'STUDENT') {
      body.teacherId = form.teacherId ?? null;
      body.parentIds = form.parentIds ?? [];
    }
    if (dialog === 'create') {
      createUser.mutate(body, {
        onSuccess: (created) => {
          closeDialog();
          window.alert(`Uporabnik ${created.name ?? form.name} je bil uspešno ustvarjen.`);
        },
        onError: (error) => window.alert(failure('Napaka pri ustvarjanju uporabnika.', error)),
      });
    } else if (editing) {
      updateUser.mutate(
        { id: editing.id, form: body },
        {
          onSuccess: () => {
            closeDialog();
            window.alert(`Uporabnik ${form.name} je bil uspešno posodobljen.`);
          },
          onError: (error) => window.alert(failure('Napaka pri posodabljanju uporabnika.', error)),
        },
      );
    }
  };

  const remove = (row: AdminAccount) => {
    if (!window.confirm(`Ali ste prepričani, da želite izbrisati uporabnika ${row.name ?? ''}?`))
      return;
    deleteUser.mutate(row.id, {
      onSuccess: () => window.alert('Uporabnik je bil uspešno izbrisan.'),
      onError: (error) => window.alert(failure('Napaka pri brisanju uporabnika.', error)),
    });
  };

  const saving = createUser.isPending || updateUser.isPending;

  return (
    <div className="space-y-6">
      <div className="flex flex-wrap items-start justify-between gap-3">
        <div>
          <h1 className="text-2xl font-bold">Upravljanje uporabnikov</h1>
          <p className="text-muted-foreground">Upravljajte z vsemi uporabniki sistema</p>
        </div>
        <Button
          onClick={() => {
            setForm(EMPTY_FORM);
            setDialog('create');
          }}
        >
          <Plus aria-hidden="true" />
          Dodaj uporabnika
        </Button>
      </div>

      <RegistrationRequests requests={requests} />

      <div className="grid grid-cols-2 gap-4 lg:grid-cols-4">
        {ROLES.map(({ role, label, colour, icon: Icon }) => (
          <Card key={role} className="py-4">
            <CardContent className="flex items-center justify-between">
              <div>
                <p className="text-sm text-muted-foreground">{label}</p>
                <p className="text-2xl font-bold" data-testid={`count-${role}`}>
                  {rows.filter((r) => r.role === role).length}
                </p>
              </div>
              <span
                className={cn(
                  'flex size-10 items-center justify-center rounded-lg text-white',
                  colour,
                )}
              >
                <Icon aria-hidden="true" className="size-5" />
              </span>
            </CardContent>
          </Card>
        ))}
      </div>

      <div className="flex flex-col gap-3 sm:flex-row">
        <div className="relative flex-1">
          <Search
            aria-hidden="true"
            className="absolute top-2.5 left-3 size-4 text-muted-foreground"
          />
          <Input
            aria-label="Išči po imenu ali emailu"
            placeholder="Išči po imenu ali emailu..."
            className="pl-9"
            value={search}
            onChange={(e) => setSearch(e.target.value)}
          />
        </div>
        <Select value={roleFilter} onValueChange={setRoleFilter}>
          <SelectTrigger className="sm:w-48" aria-label="Filtriraj po vlogi">
            <SelectValue placeholder="Filtriraj po vlogi" />
          </SelectTrigger>
          <SelectContent>
            <SelectItem value="all">Vse vloge</SelectItem>
            {ROLES.map(({ role, label }) => (
              <SelectItem key={role} value={role}>
                {label}
              </SelectItem>
            ))}
          </SelectContent>
        </Select>
      </div>

      {shown.length === 0 ? (
        <p className="py-8 text-center text-muted-foreground">
          {rows.length === 0 ? 'Ni uporabnikov.' : 'Noben uporabnik ne ustreza iskanju.'}
        </p>
      ) : (
        <ul className="grid gap-4 md:grid-cols-2 xl:grid-cols-3" aria-label="Uporabniki">
          {shown.map((row) => (
            <li key={row.id}>
              <AccountCard
                row={row}
                teacherName={teacherName(row.teacherId)}
                formerTeacherName={teacherName(row.formerTeacherId)}
                onEdit={() => openEdit(row)}
                onDelete={() => remove(row)}
              />
            </li>
          ))}
        </ul>
      )}

      <Dialog open={dialog !== null} onOpenChange={(open) => !open && closeDialog()}>
        <DialogContent>
          <form onSubmit={submit} className="space-y-4">
            <DialogHeader>
              <DialogTitle>
                {dialog === 'create' ? 'Dodaj novega uporabnika' : 'Uredi uporabnika'}
              </DialogTitle>
              <DialogDescription>
                {dialog === 'create'
                  ? 'Ustvarite novega uporabnika z določeno vlogo.'
                  : 'Posodobite podatke uporabnika.'}
              </DialogDescription>
            </DialogHeader>
            <FormField id="account-name" label="Ime in priimek">
              <Input
                placeholder="Vnesite ime in priimek"
                value={form.name}
                onChange={(e) => setForm({ ...form, name: e.target.value })}
              />
            </FormField>
            <FormField id="account-email" label="Email">
              <Input
                type="email"
                placeholder="Vnesite email naslov"
                value={form.email}
                onChange={(e) => setForm({ ...form, email: e.target.value })}
              />
            </FormField>
            <SelectField
              id="account-role"
              label="Vloga"
              value={form.role}
              onChange={(role) => setForm({ ...form, role: role as Role })}
              options={ROLE_CHOICES}
            />
            {form.role === 'STUDENT' && (
              <>
                <SelectField
                  id="account-teacher"
                  label="Odgovorni učitelj"
                  hint="Le odgovorni učitelj vpisuje učenca neposredno in vidi njegove podatke; drugi ga lahko le povabijo."
                  value={form.teacherId ?? NO_TEACHER}
                  onChange={(id) => setForm({ ...form, teacherId: id === NO_TEACHER ? null : id })}
                  options={[
                    { value: NO_TEACHER, label: 'Brez učitelja' },
                    ...teachers.map((t) => ({ value: t.id, label: t.name || t.email })),
                  ]}
                />
                <fieldset className="space-y-2">
                  <legend className="text-sm font-medium">Starši</legend>
                  {parents.length === 0 ? (
                    <p className="text-sm text-muted-foreground">Ni računov staršev.</p>
                  ) : (
                    parents.map((p) => {
                      const checked = form.parentIds?.includes(p.id) ?? false;
                      return (
                        <div key={p.id} className="flex items-center gap-2">
                          <Checkbox
                            id={`parent-${p.id}`}
                            checked={checked}
                            onCheckedChange={(on) =>
                              setForm({
                                ...form,
                                parentIds: on
                                  ? [...(form.parentIds ?? []), p.id]
                                  : (form.parentIds ?? []).filter((id) => id !== p.id),
                              })
                            }
                          />
                          <Label htmlFor={`parent-${p.id}`} className="font-normal">
                            {p.name || p.email}
                          </Label>
                        </div>
                      );
                    })
                  )}
                </fieldset>
              </>
            )}
            <FormField
              id="account-password"
              label={
                dialog === 'create' ? 'Geslo' : 'Novo geslo (pustite prazno za nespreminjanje)'
              }
            >
              <Input
                type="password"
                autoComplete="new-password"
                placeholder={dialog === 'create' ? 'Vnesite geslo' : 'Vnesite novo geslo'}
                value={form.password ?? ''}
                onChange={(e) => setForm({ ...form, password: e.target.value })}
              />
            </FormField>
            <DialogActions
              cancelText="Prekliči"
              submitText={dialog === 'create' ? 'Ustvari uporabnika' : 'Posodobi uporabnika'}
              pending={saving}
            />
          </form>
        </DialogContent>
      </Dialog>
    </div>
  );
}

/** Teacher accounts that registered themselves, each to approve (it may sign in) or reject (it goes). */
function RegistrationRequests({ requests }: { requests: AdminAccount[] }) {
  const decide = useDecideRegistration();
  if (requests.length === 0) return null;
  const run = (row: AdminAccount, approve: boolean) => {
    if (!approve && !window.confirm(`Zavrnem zahtevo uporabnika ${row.name ?? row.email}?`)) return;
    decide.mutate(
      { id: row.id, approve },
      {
        onError: (error) =>
          window.alert(failure(approve ? 'Napaka pri odobritvi.' : 'Napaka pri zavrnitvi.', error)),
      },
    );
  };
  return (
    <Card className="border-amber-500/60">
      <CardContent className="space-y-3">
        <div>
          <h2 className="text-lg font-semibold">Zahteve za učiteljske račune</h2>
          <p className="text-sm text-muted-foreground">
            Učitelj, ki se je registriral sam, se lahko prijavi šele po vaši odobritvi.
          </p>
        </div>
        <ul className="space-y-2" aria-label="Zahteve za učiteljske račune">
          {requests.map((row) => (
            <li
              key={row.id}
              className="flex flex-wrap items-center justify-between gap-2 rounded-md border p-3"
            >
              <div className="min-w-0">
                <p className="truncate font-medium">{row.name}</p>
                <p className="truncate text-sm text-muted-foreground">
                  {row.email} · {shortDate(row.createdAt)}
                </p>
              </div>
              <div className="flex gap-2">
                <Button size="sm" disabled={decide.isPending} onClick={() => run(row, true)}>
                  Odobri
                </Button>
                <Button
                  size="sm"
                  variant="outline"
                  disabled={decide.isPending}
                  onClick={() => run(row, false)}
                >
                  Zavrni
                </Button>
              </div>
            </li>
          ))}
        </ul>
      </CardContent>
    </Card>
  );
}

function AccountCard({
  row,
  teacherName,
  formerTeacherName,
  onEdit,
  onDelete,
}: {
  row: AdminAccount;
  teacherName: string | null;
  formerTeacherName: string | null;
  onEdit: () => void;
  onDelete: () => void;
}) {
  const info = roleInfo(row.role);
  return (
    <Card className="h-full" data-testid="account-card">
      <CardContent className="space-y-3">
        <div className="flex items-center gap-3">
          <span className="flex size-10 shrink-0 items-center justify-center rounded-full bg-primary/10 font-semibold text-primary">
            {(row.name?.charAt(0) || 'U').toUpperCase()}
          </span>
          <div className="min-w-0">
            <p className="truncate font-medium">{row.name}</p>
            <p className="truncate text-sm text-muted-foreground">{row.email}</p>
          </div>
        </div>
        <dl className="space-y-1 text-sm">
          <div className="flex items-center justify-between">
            <dt className="text-muted-foreground">Vloga:</dt>
            <dd>
              <Badge className={cn('text-white', info.colour)}>{info.label}</Badge>
            </dd>
          </div>
          {row.awaitingApproval && (
            <div className="flex justify-between">
              <dt className="text-muted-foreground">Stanje:</dt>
              <dd>Čaka na odobritev</dd>
            </div>
          )}
          {row.role === 'STUDENT' && (
            <div className="flex justify-between gap-2">
              <dt className="text-muted-foreground">Odgovorni učitelj:</dt>
              <dd className="truncate">
                {teacherName ??
                  (formerTeacherName ? `ni določen (prej ${formerTeacherName})` : 'ni določen')}
              </dd>
            </div>
          )}
          <div className="flex justify-between">
            <dt className="text-muted-foreground">Registriran:</dt>
            <dd>{shortDate(row.createdAt)}</dd>
          </div>
          <div className="flex justify-between">
            <dt className="text-muted-foreground">Zadnja prijava:</dt>
            <dd>{shortDate(row.lastLogin)}</dd>
          </div>
        </dl>
        <div className="flex gap-2">
          <Button variant="outline" size="sm" className="flex-1" onClick={onEdit}>
            Uredi
          </Button>
          <Button variant="destructive" size="sm" className="flex-1" onClick={onDelete}>
            Izbriši
          </Button>
        </div>
      </CardContent>
    </Card>
  );
}
