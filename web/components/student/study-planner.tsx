import { CalendarDays, CheckCircle2, Circle, Clock, Pencil, Plus, Trash2 } from 'lucide-react';
import { useState } from 'react';
import { useSession } from '@/components/session-provider';
import {
  addSession,
  END_BEFORE_START,
  endsBeforeStart,
  filterSessions,
  formatDateDisplay,
  loadSessions,
  newDraft,
  type Priority,
  removeSession,
  replaceSession,
  saveSessions,
  sessionDate,
  sameDay,
  sessionStats,
  type SessionDraft,
  type StudySession,
  toggleStatus,
  upcomingSessions,
} from '@/components/student/study-sessions';
import { Badge } from '@/components/ui/badge';
import { Button } from '@/components/ui/button';
import { Calendar } from '@/components/ui/calendar';
import { Card, CardContent, CardHeader, CardTitle } from '@/components/ui/card';
import {
  Dialog,
  DialogContent,
  DialogDescription,
  DialogFooter,
  DialogHeader,
  DialogTitle,
} from '@/components/ui/dialog';
import { FormField } from '@/components/ui/form-field';
import { Input } from '@/components/ui/input';
import {
  Select,
  SelectContent,
  SelectItem,
  SelectTrigger,
  SelectValue,
} from '@/components/ui/select';
import { Textarea } from '@/components/ui/textarea';
import { cn } from '@/lib/utils';

type Filter = 'all' | 'pending' | 'completed';

const PRIORITIES: { value: Priority; label: string }[] = [
  { value: 'low', label: 'Low Priority' },
  { value: 'medium', label: 'Medium Priority' },
  { value: 'high', label: 'High Priority' },
];

const PRIORITY_COLOURS: Record<Priority, string> = {
  low: 'border-green-200 bg-green-100 text-green-800 dark:border-green-900 dark:bg-green-950 dark:text-green-300',
  medium:
    'border-yellow-200 bg-yellow-100 text-yellow-800 dark:border-yellow-900 dark:bg-yellow-950 dark:text-yellow-300',
  high: 'border-red-200 bg-red-100 text-red-800 dark:border-red-900 dark:bg-red-950 dark:text-red-300',
};

/** Study sessions planned in the browser only, kept per signed-in user. */
export function StudyPlanner({ className }: { className?: string }) {
  const { data: session } = useSession();
  const userId = session?.user.id;
  if (!userId) return null;
  // Remounted per user, so one student's list never shows under another's session.
  return <Planner key={userId} userId={userId} className={className} />;
}

function Planner({ userId, className }: { userId: string; className?: string }) {
  const [sessions, setSessions] = useState<StudySession[]>(() => loadSessions(userId));
  const [viewMode, setViewMode] = useState<'calendar' | 'list'>('calendar');
  const [filter, setFilter] = useState<Filter>('all');
  const [selectedDate, setSelectedDate] = useState(() => new Date());
  const [draft, setDraft] = useState<SessionDraft>(() => newDraft());
  const [adding, setAdding] = useState(false);
  const [editing, setEditing] = useState<StudySession | null>(null);

  const update = (next: StudySession[]) => {
    setSessions(next);
    saveSessions(next, userId);
  };

  const schedule = () => {
    if (!draft.title.trim() || endsBeforeStart(draft)) return;
    // A new session takes the day selected in the calendar.
    update(addSession(sessions, { ...draft, date: selectedDate }));
    setDraft(newDraft());
    setAdding(false);
  };

  const stats = sessionStats(sessions);
  const upcoming = upcomingSessions(sessions);
  const rowActions = {
    onToggle: (id: string) => update(toggleStatus(sessions, id)),
    onEdit: (session: StudySession) => setEditing({ ...session }),
    onDelete: (id: string) => update(removeSession(sessions, id)),
  };

  return (
    <div className={cn('space-y-4', className)} data-testid="study-planner">
      <div className="flex flex-wrap items-center justify-between gap-2">
        <h3 className="flex items-center gap-2 text-lg font-semibold">
          <CalendarDays aria-hidden="true" className="size-5" />
          Study Planner
        </h3>
        <div className="flex flex-wrap gap-2">
          <Select value={viewMode} onValueChange={(v) => setViewMode(v as 'calendar' | 'list')}>
            <SelectTrigger className="w-32" aria-label="View">
              <SelectValue />
            </SelectTrigger>
            <SelectContent>
              <SelectItem value="calendar">Calendar</SelectItem>
              <SelectItem value="list">List</SelectItem>
            </SelectContent>
          </Select>
          <Select value={filter} onValueChange={(v) => setFilter(v as Filter)}>
            <SelectTrigger className="w-36" aria-label="Filter">
              <SelectValue />
            </SelectTrigger>
            <SelectContent>
              <SelectItem value="all">All Sessions</SelectItem>
              <SelectItem value="pending">Pending</SelectItem>
              <SelectItem value="completed">Completed</SelectItem>
            </SelectContent>
          </Select>
          <Button onClick={() => setAdding(true)}>
            <Plus aria-hidden="true" />
            Add Session
          </Button>
        </div>
      </div>

      {upcoming.length > 0 && (
        <Card className="gap-3 py-4">
          <CardHeader className="px-4">
            <CardTitle className="text-base">Upcoming Sessions</CardTitle>
          </CardHeader>
          <CardContent className="space-y-2 px-4">
            {upcoming.map((session) => (
              <div key={session.id} className="flex items-center gap-3 text-sm">
                <ToggleButton session={session} onToggle={rowActions.onToggle} />
                <span className="flex-1 font-medium">{session.title}</span>
                <span className="text-muted-foreground">{formatDateDisplay(session.date)}</span>
                <span className="text-muted-foreground">{session.startTime}</span>
                <PriorityBadge priority={session.priority} />
              </div>
            ))}
          </CardContent>
        </Card>
      )}

      <Card className="gap-3 py-4">
        <CardHeader className="px-4">
          <CardTitle className="text-base">
            {viewMode === 'calendar' ? 'Calendar View' : 'Session List'}
          </CardTitle>
        </CardHeader>
        <CardContent className="space-y-3 px-4">
          {viewMode === 'calendar' ? (
            <>
              <Calendar
                mode="single"
                required
                selected={selectedDate}
                onSelect={(day) => day && setSelectedDate(day)}
                className="mx-auto w-fit rounded-md border"
                // Days of the neighbouring months stay readable (no extra fading).
                classNames={{ outside: 'text-muted-foreground' }}
              />
              <h4 className="font-medium">Sessions for {formatDateDisplay(selectedDate)}</h4>
              <SessionRows
                sessions={sessions.filter((s) => sameDay(s.date, selectedDate))}
                {...rowActions}
              />
            </>
          ) : filterSessions(sessions, filter).length === 0 ? (
            <div className="py-6 text-center">
              <p className="font-medium">No study sessions found</p>
              <p className="text-sm text-muted-foreground">
                Schedule your first study session to get started
              </p>
            </div>
          ) : (
            <SessionRows sessions={filterSessions(sessions, filter)} detailed {...rowActions} />
          )}
        </CardContent>
      </Card>

      <Card className="gap-3 py-4">
        <CardHeader className="px-4">
          <CardTitle className="text-base">Study Statistics</CardTitle>
        </CardHeader>
        <CardContent className="grid grid-cols-2 gap-3 px-4 sm:grid-cols-3">
          <Stat label="Completed" value={stats.completed} testId="planner-completed" />
          <Stat label="Pending" value={stats.pending} testId="planner-pending" />
          <div className="col-span-2 rounded-lg border bg-muted/40 p-3 sm:col-span-1">
            <p className="text-xs text-muted-foreground">This Week</p>
            <p className="text-sm font-semibold">{stats.thisWeek} sessions completed</p>
          </div>
        </CardContent>
      </Card>

      <Dialog open={adding} onOpenChange={setAdding}>
        <DialogContent>
          <DialogHeader>
            <DialogTitle>Schedule Study Session</DialogTitle>
            <DialogDescription className="sr-only">A new planned study session</DialogDescription>
          </DialogHeader>
          <p className="text-sm text-muted-foreground">{formatDateDisplay(selectedDate)}</p>
          <SessionFields
            value={draft}
            onChange={(fields) => setDraft((current) => ({ ...current, ...fields }))}
            withSubject
          />
          <DialogFooter>
            <Button variant="outline" onClick={() => setAdding(false)}>
              Cancel
            </Button>
            <Button disabled={!draft.title.trim() || endsBeforeStart(draft)} onClick={schedule}>
              Schedule
            </Button>
          </DialogFooter>
        </DialogContent>
      </Dialog>

      <Dialog open={editing !== null} onOpenChange={(open) => !open && setEditing(null)}>
        <DialogContent>
          <DialogHeader>
            <DialogTitle>Edit Study Session</DialogTitle>
            <DialogDescription className="sr-only">
              Change a planned study session
            </DialogDescription>
          </DialogHeader>
          {editing && (
            <SessionFields
              value={editing}
              onChange={(fields) => setEditing((current) => current && { ...current, ...fields })}
            />
          )}
          <DialogFooter>
            <Button variant="outline" onClick={() => setEditing(null)}>
              Cancel
            </Button>
            <Button
              disabled={!editing || endsBeforeStart(editing)}
              onClick={() => {
                if (editing)
                  update(
                    replaceSession(sessions, {
                      ...editing,
                      date: sessionDate(editing.date, editing.startTime),
                    }),
                  );
                setEditing(null);
              }}
            >
              Save Changes
            </Button>
          </DialogFooter>
        </DialogContent>
      </Dialog>
    </div>
  );
}

type FieldValues = Pick<
  SessionDraft,
  'title' | 'description' | 'startTime' | 'endTime' | 'subject' | 'priority'
>;

function SessionFields({
  value,
  onChange,
  withSubject = false,
}: {
  value: FieldValues;
  onChange: (fields: Partial<FieldValues>) => void;
  withSubject?: boolean;
}) {
  return (
    <div className="space-y-3">
      <Input
        aria-label="Session title"
        placeholder="Session title"
        value={value.title}
        onChange={(e) => onChange({ title: e.target.value })}
      />
      <Textarea
        aria-label={withSubject ? 'Description (optional)' : 'Description'}
        placeholder={withSubject ? 'Description (optional)' : 'Description'}
        rows={2}
        value={value.description}
        onChange={(e) => onChange({ description: e.target.value })}
      />
      <div className="grid grid-cols-2 gap-2">
        <FormField id="planner-start" label="Start time">
          <Input
            type="time"
            value={value.startTime}
            onChange={(e) => onChange({ startTime: e.target.value })}
          />
        </FormField>
        <FormField id="planner-end" label="End time">
          <Input
            type="time"
            value={value.endTime}
            onChange={(e) => onChange({ endTime: e.target.value })}
          />
        </FormField>
      </div>
      {endsBeforeStart(value) && (
        <p role="alert" className="text-sm text-destructive">
          {END_BEFORE_START}
        </p>
      )}
      {withSubject && (
        <Input
          aria-label="Subject"
          placeholder="Subject"
          value={value.subject}
          onChange={(e) => onChange({ subject: e.target.value })}
        />
      )}
      <Select value={value.priority} onValueChange={(v) => onChange({ priority: v as Priority })}>
        <SelectTrigger className="w-full" aria-label="Priority">
          <SelectValue />
        </SelectTrigger>
        <SelectContent>
          {PRIORITIES.map(({ value: priority, label }) => (
            <SelectItem key={priority} value={priority}>
              {label}
            </SelectItem>
          ))}
        </SelectContent>
      </Select>
    </div>
  );
}

interface RowActions {
  onToggle: (id: string) => void;
  onEdit: (session: StudySession) => void;
  onDelete: (id: string) => void;
}

function SessionRows({
  sessions,
  detailed = false,
  onToggle,
  onEdit,
  onDelete,
}: RowActions & { sessions: StudySession[]; detailed?: boolean }) {
  if (sessions.length === 0) return null;
  return (
    <ul className="divide-y rounded-lg border" data-testid="planner-rows">
      {sessions.map((session) => (
        <li key={session.id} className="flex items-start gap-3 p-3 text-sm">
          <ToggleButton session={session} onToggle={onToggle} />
          <div className="min-w-0 flex-1">
            <p
              className={cn(
                'font-medium break-words',
                session.status === 'completed' && 'text-muted-foreground line-through',
              )}
            >
              {session.title}
            </p>
            {detailed && session.description && (
              <p className="break-words text-muted-foreground">{session.description}</p>
            )}
            <p className="flex flex-wrap items-center gap-x-2 text-xs text-muted-foreground">
              {detailed && <span>{formatDateDisplay(session.date)}</span>}
              {(session.startTime || session.endTime) && (
                <span className="flex items-center gap-1">
                  <Clock aria-hidden="true" className="size-3" />
                  {session.startTime} - {session.endTime}
                </span>
              )}
            </p>
          </div>
          <PriorityBadge priority={session.priority} />
          <Button
            variant="ghost"
            size="icon"
            className="size-8"
            aria-label={`Edit ${session.title}`}
            onClick={() => onEdit(session)}
          >
            <Pencil aria-hidden="true" />
          </Button>
          <Button
            variant="ghost"
            size="icon"
            className="size-8 text-destructive"
            aria-label={`Delete ${session.title}`}
            onClick={() => onDelete(session.id)}
          >
            <Trash2 aria-hidden="true" />
          </Button>
        </li>
      ))}
    </ul>
  );
}

function ToggleButton({
  session,
  onToggle,
}: {
  session: StudySession;
  onToggle: (id: string) => void;
}) {
  const done = session.status === 'completed';
  return (
    <button
      type="button"
      className="mt-0.5 shrink-0 rounded-full text-muted-foreground hover:text-primary"
      aria-label={done ? `Mark ${session.title} as pending` : `Mark ${session.title} as completed`}
      onClick={() => onToggle(session.id)}
    >
      {done ? <CheckCircle2 className="size-5 text-green-600" /> : <Circle className="size-5" />}
    </button>
  );
}

function PriorityBadge({ priority }: { priority: Priority }) {
  return (
    <Badge variant="outline" className={PRIORITY_COLOURS[priority] ?? ''}>
      {priority}
    </Badge>
  );
}

function Stat({ label, value, testId }: { label: string; value: number; testId: string }) {
  return (
    <div className="rounded-lg border bg-muted/40 p-3">
      <p className="text-xs text-muted-foreground">{label}</p>
      <p className="text-2xl font-bold" data-testid={testId}>
        {value}
      </p>
    </div>
  );
}
