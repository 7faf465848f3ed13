/**
 * Peer mentoring: online mentors for a subject, a session request for one of a mentor's offered
 * times, the student's upcoming sessions, and the student's own offer to mentor. Having this screen
 * open counts the student as online on the real-time channel.
 */
import { format } from 'date-fns';
import { sl } from 'date-fns/locale';
import { Star } from 'lucide-react';
import { useState } from 'react';
import { Badge } from '@/components/ui/badge';
import { Button } from '@/components/ui/button';
import { Card, CardContent, CardDescription, CardHeader, CardTitle } from '@/components/ui/card';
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
import { Spinner } from '@/components/ui/spinner';
import { Textarea } from '@/components/ui/textarea';
import {
  useMentoringSessions,
  useMentors,
  useOfferMentoring,
  useRequestSession,
  type Mentor,
} from '@/hooks/useMentoring';
import { useRealtime } from '@/hooks/useRealtime';

const ALL = 'all';
const slotText = (iso: string) => format(new Date(iso), 'd. M. yyyy HH:mm', { locale: sl });

interface RequestForm {
  subject: string;
  topic: string;
  preferredTime: string;
  duration: string;
  notes: string;
}

const EMPTY_REQUEST: RequestForm = {
  subject: '',
  topic: '',
  preferredTime: '',
  duration: '30',
  notes: '',
};

export interface PeerMentoringProps {
  userId: string;
  userSubjects: string[];
}

export function PeerMentoring({ userId, userSubjects }: PeerMentoringProps) {
  useRealtime(userId, {});
  const mentors = useMentors();
  const sessions = useMentoringSessions();
  const requestSession = useRequestSession();
  const [subject, setSubject] = useState(ALL);
  const [chosen, setChosen] = useState<Mentor | null>(null);
  // One form for every mentor's dialog: what was typed stays when another dialog opens.
  const [form, setForm] = useState<RequestForm>(EMPTY_REQUEST);
  const [sent, setSent] = useState('');

  const shown = (mentors.data ?? []).filter(
    (m) => m.isOnline && m.id !== userId && (subject === ALL || m.subjects.includes(subject)),
  );
  const names = new Map((mentors.data ?? []).map((m) => [m.id, m.name]));
  const now = Date.now();
  const upcoming = (sessions.data ?? []).filter(
    (s) =>
      s.menteeId === userId && s.status === 'scheduled' && new Date(s.scheduledAt).getTime() > now,
  );

  const send = () => {
    if (!chosen) return;
    requestSession.mutate(
      { mentorId: chosen.id, ...form, duration: Number(form.duration) },
      {
        onSuccess: () => {
          setSent(`Zahteva za sejo z ${chosen.name} je poslana.`);
          setForm(EMPTY_REQUEST);
          setChosen(null);
        },
      },
    );
  };

  return (
    <div className="space-y-4" data-testid="peer-mentoring">
      <Card>
        <CardHeader>
          <CardTitle>Najdi mentorja</CardTitle>
          <CardDescription>
            Sošolci, ki so na spletu in pomagajo pri izbranem predmetu
          </CardDescription>
        </CardHeader>
        <CardContent className="space-y-4">
          <SelectField
            id="mentor-subject"
            label="Predmet"
            value={subject}
            onChange={setSubject}
            placeholder="Izberi predmet"
            options={[
              { value: ALL, label: 'Vsi predmeti' },
              ...userSubjects.map((s) => ({ value: s, label: s })),
            ]}
          />
          {sent && (
            <p role="status" className="text-sm text-green-700 dark:text-green-400">
              {sent}
            </p>
          )}
          {mentors.isPending ? (
            <p className="flex items-center gap-2 text-sm text-muted-foreground">
              <Spinner /> Nalagam mentorje...
            </p>
          ) : mentors.isError ? (
            <p role="alert" className="text-sm text-destructive">
              Mentorjev ni bilo mogoče naložiti.
            </p>
          ) : shown.length === 0 ? (
            <p className="text-sm text-muted-foreground">
              Trenutno ni nobenega mentorja na spletu za ta predmet.
            </p>
          ) : (
            <div className="grid gap-3 md:grid-cols-2">
              {shown.map((m) => (
                <MentorCard
                  key={m.id}
                  mentor={m}
                  onRequest={() => {
                    setSent('');
                    requestSession.reset();
                    setChosen(m);
                  }}
                />
              ))}
            </div>
          )}
        </CardContent>
      </Card>

      {upcoming.length > 0 && (
        <Card>
          <CardHeader>
            <CardTitle>Prihajajoče seje</CardTitle>
          </CardHeader>
          <CardContent>
            <ul className="space-y-2">
              {upcoming.map((s) => {
                const name = names.get(s.mentorId) ?? 'Mentor';
                return (
                  <li key={s.id} className="flex items-center gap-3" data-testid="upcoming-session">
                    <Initial name={name} />
                    <div className="min-w-0 flex-1 text-sm">
                      <p className="font-medium">{name}</p>
                      <p className="text-muted-foreground">
                        {s.subject || 'Splošno'} - {slotText(s.scheduledAt)}
                      </p>
                    </div>
                    <Badge variant="outline">{s.duration}min</Badge>
                  </li>
                );
              })}
            </ul>
          </CardContent>
        </Card>
      )}

      <MentorOfferCard subjects={userSubjects} />

      <Dialog open={chosen !== null} onOpenChange={(open) => !open && setChosen(null)}>
        <DialogContent>
          <DialogHeader>
            <DialogTitle>Zahtevaj mentorsko sejo z {chosen?.name}</DialogTitle>
            <DialogDescription className="sr-only">
              Izberi predmet, temo in čas seje
            </DialogDescription>
          </DialogHeader>
          {chosen && (
            <div className="space-y-3">
              <SelectField
                id="request-subject"
                label="Predmet"
                value={form.subject}
                onChange={(value) => setForm({ ...form, subject: value })}
                placeholder="Izberi predmet"
                options={chosen.subjects.map((s) => ({ value: s, label: s }))}
              />
              <FormField id="request-topic" label="Tema">
                <Textarea
                  value={form.topic}
                  placeholder="Opiši, s čim potrebuješ pomoč..."
                  onChange={(e) => setForm({ ...form, topic: e.target.value })}
                />
              </FormField>
              <SelectField
                id="request-time"
                label="Željeni čas"
                value={form.preferredTime}
                onChange={(value) => setForm({ ...form, preferredTime: value })}
                placeholder="Izberi čas"
                options={chosen.availability.map((t) => ({ value: t, label: slotText(t) }))}
              />
              <SelectField
                id="request-duration"
                label="Trajanje (minute)"
                value={form.duration}
                onChange={(value) => setForm({ ...form, duration: value })}
                options={[
                  { value: '30', label: '30 minut' },
                  { value: '45', label: '45 minut' },
                  { value: '60', label: '60 minut' },
                ]}
              />
              <FormField id="request-notes" label="Dodatne opombe">
                <Textarea
                  value={form.notes}
                  placeholder="Kakršne koli dodatne informacije..."
                  onChange={(e) => setForm({ ...form, notes: e.target.value })}
                />
              </FormField>
            </div>
          )}
          <DialogActions
            cancelText={null}
            submitText="Pošlji zahtevo"
            pending={requestSession.isPending}
            onSubmit={send}
            error={requestSession.error?.message}
          />
        </DialogContent>
      </Dialog>
    </div>
  );
}

function Initial({ name }: { name: string }) {
  return (
    <span
      aria-hidden="true"
      className="flex size-10 shrink-0 items-center justify-center rounded-full bg-primary/10 font-medium text-primary"
    >
      {name.charAt(0).toUpperCase()}
    </span>
  );
}

function MentorCard({ mentor: m, onRequest }: { mentor: Mentor; onRequest: () => void }) {
  return (
    <div className="space-y-2 rounded-lg border p-4" data-testid="mentor-card">
      <div className="flex items-center gap-3">
        <Initial name={m.name} />
        <div className="min-w-0 flex-1">
          <p className="truncate font-medium">{m.name}</p>
          <p className="flex items-center gap-1 text-sm text-muted-foreground">
            <Star aria-hidden="true" className="size-3 fill-yellow-400 text-yellow-400" />
            {m.rating.toFixed(1)}
          </p>
        </div>
        <Badge className="bg-green-600 text-white">Online</Badge>
      </div>
      {m.bio && <p className="text-sm text-muted-foreground">{m.bio}</p>}
      <div className="flex flex-wrap gap-1">
        {m.subjects.slice(0, 3).map((s) => (
          <Badge key={s} variant="secondary">
            {s}
          </Badge>
        ))}
      </div>
      <div className="flex flex-wrap items-center justify-between gap-2 text-sm text-muted-foreground">
        <span>
          {m.grade} · {m.totalSessions} sej
        </span>
        <Button size="sm" onClick={onRequest}>
          Zahtevaj sejo
        </Button>
      </div>
    </div>
  );
}

/** The student's own offer: the subjects and times they mentor. */
function MentorOfferCard({ subjects }: { subjects: string[] }) {
  const offer = useOfferMentoring();
  const [chosen, setChosen] = useState<string[]>([]);
  const [grade, setGrade] = useState('');
  const [bio, setBio] = useState('');
  const [slot, setSlot] = useState('');
  const [slots, setSlots] = useState<string[]>([]);
  const toggle = (s: string) =>
    setChosen((list) => (list.includes(s) ? list.filter((x) => x !== s) : [...list, s]));
  const addSlot = () => {
    if (!slot) return;
    const iso = new Date(slot).toISOString();
    setSlots((list) => (list.includes(iso) ? list : [...list, iso]));
    setSlot('');
  };
  return (
    <Card>
      <CardHeader>
        <CardTitle>Postani mentor</CardTitle>
        <CardDescription>Pomagaj sošolcem pri predmetih, ki jih obvladaš</CardDescription>
      </CardHeader>
      <CardContent className="space-y-3">
        <fieldset className="flex flex-wrap gap-2">
          <legend className="mb-1 text-sm font-medium">Predmeti</legend>
          {subjects.map((s) => (
            <Button
              key={s}
              type="button"
              size="sm"
              variant={chosen.includes(s) ? 'default' : 'outline'}
              aria-pressed={chosen.includes(s)}
              onClick={() => toggle(s)}
            >
              {s}
            </Button>
          ))}
        </fieldset>
        <div className="grid gap-3 sm:grid-cols-2 [&>*]:min-w-0">
          <FormField id="offer-grade" label="Letnik">
            <Input value={grade} onChange={(e) => setGrade(e.target.value)} />
          </FormField>
          <div className="space-y-1.5">
            <Label htmlFor="offer-slot">Termin</Label>
            <div className="flex gap-2">
              <Input
                className="min-w-0"
                id="offer-slot"
                type="datetime-local"
                value={slot}
                onChange={(e) => setSlot(e.target.value)}
              />
              <Button type="button" variant="outline" onClick={addSlot} disabled={!slot}>
                Dodaj
              </Button>
            </div>
          </div>
        </div>
        {slots.length > 0 && (
          <div className="flex flex-wrap gap-1">
            {slots.map((t) => (
              <Badge key={t} variant="secondary">
                {slotText(t)}
              </Badge>
            ))}
          </div>
        )}
        <FormField id="offer-bio" label="O meni">
          <Textarea value={bio} onChange={(e) => setBio(e.target.value)} />
        </FormField>
        {offer.isError && (
          <p role="alert" className="text-sm text-destructive">
            {offer.error.message}
          </p>
        )}
        {offer.isSuccess && (
          <p role="status" className="text-sm text-green-700 dark:text-green-400">
            Ponudba je shranjena.
          </p>
        )}
        <Button
          onClick={() => offer.mutate({ subjects: chosen, grade, bio, availability: slots })}
          disabled={offer.isPending || chosen.length === 0}
        >
          {offer.isPending && <Spinner />}
          Shrani ponudbo
        </Button>
      </CardContent>
    </Card>
  );
}
