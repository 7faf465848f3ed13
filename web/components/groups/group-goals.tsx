/** A study group's goals tab: the stored goals with their progress, and the managers' goal dialog. */
import type { UseQueryResult } from '@tanstack/react-query';
import { format } from 'date-fns';
import { Plus, Trash2 } from 'lucide-react';
import { type FormEvent, useState } from 'react';
import { type WorkspaceMember, goalPercent } from '@/components/groups/workspace';
import { Badge } from '@/components/ui/badge';
import { Button } from '@/components/ui/button';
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
import { Input } from '@/components/ui/input';
import { Textarea } from '@/components/ui/textarea';
import {
  type GroupGoal,
  useCreateGroupGoal,
  useDeleteGroupGoal,
  useUpdateGroupGoal,
} from '@/hooks';
import { saveAndClose } from '@/lib/dialog-save';

interface GroupGoalsProps {
  groupId: string;
  goals: UseQueryResult<GroupGoal[]>;
  members: WorkspaceMember[];
  viewerId: string;
  /** Owners and moderators add, edit and delete goals. */
  manager: boolean;
}

export function GroupGoals({ groupId, goals, members, viewerId, manager }: GroupGoalsProps) {
  const [adding, setAdding] = useState(false);
  const [notice, setNotice] = useState('');
  const list = goals.data ?? [];
  return (
    <div className="space-y-3">
      <div className="flex flex-wrap items-center justify-between gap-2">
        <h4 className="font-semibold">Group Goals</h4>
        {manager && (
          <Button size="sm" onClick={() => setAdding(true)}>
            <Plus className="size-4" aria-hidden />
            Add Goal
          </Button>
        )}
      </div>
      {notice && (
        <p role="status" className="text-sm text-green-700 dark:text-green-400">
          {notice}
        </p>
      )}
      {goals.isPending ? (
        <p className="text-muted-foreground">Loading goals...</p>
      ) : goals.isError ? (
        <p className="text-destructive">Could not load the group&apos;s goals.</p>
      ) : list.length === 0 ? (
        <p className="text-muted-foreground">No goals set for this group yet</p>
      ) : (
        list.map((goal) => (
          <GoalCard
            key={goal.id}
            groupId={groupId}
            goal={goal}
            manager={manager}
            assignee={goal.assignedTo.includes(viewerId)}
          />
        ))
      )}
      <AddGoalDialog
        groupId={groupId}
        members={members}
        open={adding}
        onOpenChange={setAdding}
        onSaved={setNotice}
      />
    </div>
  );
}

const STATUS_LOOK: Record<GroupGoal['status'], 'default' | 'destructive' | 'secondary'> = {
  completed: 'default',
  overdue: 'destructive',
  active: 'secondary',
};

function GoalCard({
  groupId,
  goal,
  manager,
  assignee,
}: {
  groupId: string;
  goal: GroupGoal;
  manager: boolean;
  assignee: boolean;
}) {
  const remove = useDeleteGroupGoal(groupId);
  const percent = goalPercent(goal);
  const askToDelete = () => {
    if (window.confirm(`Delete the goal "${goal.title}"?`)) remove.mutate(goal.id);
  };
  return (
    <div className="space-y-3 rounded-lg border p-4" data-testid="group-goal">
      <div className="flex flex-wrap items-start justify-between gap-2">
        <div className="min-w-0 flex-1">
          <h5 className="font-medium break-words">{goal.title}</h5>
          {goal.description && (
            <p className="text-sm break-words text-muted-foreground">{goal.description}</p>
          )}
        </div>
        <Badge variant={STATUS_LOOK[goal.status] ?? 'secondary'}>{goal.status}</Badge>
      </div>
      <div className="space-y-1">
        <div className="flex justify-between text-sm">
          <span>Progress</span>
          <span>
            {goal.current}/{goal.target}
          </span>
        </div>
        <div
          className="h-2 overflow-hidden rounded-full bg-muted"
          role="progressbar"
          aria-label={`Progress of ${goal.title}`}
          aria-valuemin={0}
          aria-valuemax={100}
          aria-valuenow={Math.round(percent)}
        >
          <div className="h-full bg-primary" style={{ width: `${percent}%` }} />
        </div>
      </div>
      <div className="flex flex-wrap justify-between gap-2 text-xs text-muted-foreground">
        <span>Due: {format(new Date(goal.deadline), 'MMM d, yyyy')}</span>
        <span>Assigned to: {goal.assignedTo.length} members</span>
      </div>
      {(manager || assignee) && (
        <div className="flex flex-wrap items-end gap-2">
          <ProgressForm key={goal.current} groupId={groupId} goal={goal} />
          {manager && (
            <Button
              variant="ghost"
              size="sm"
              disabled={remove.isPending}
              onClick={askToDelete}
              aria-label={`Delete ${goal.title}`}
            >
              <Trash2 className="size-4" aria-hidden />
              Delete
            </Button>
          )}
        </div>
      )}
      {remove.error && <p className="text-sm text-destructive">{remove.error.message}</p>}
    </div>
  );
}

/** Moves a goal's progress; the typed value stays after a failure, for another try. */
function ProgressForm({ groupId, goal }: { groupId: string; goal: GroupGoal }) {
  const [value, setValue] = useState(String(goal.current));
  const update = useUpdateGroupGoal(groupId);
  const current = Number(value);
  const valid = value.trim() !== '' && Number.isFinite(current) && current >= 0;
  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (valid) update.mutate({ goalId: goal.id, current });
  };
  const id = `goal-progress-${goal.id}`;
  return (
    <form onSubmit={submit} className="flex flex-1 flex-wrap items-end gap-2">
      <FormField id={id} label="Update progress" className="space-y-1" labelClassName="text-xs">
        <Input
          type="number"
          min={0}
          step="any"
          className="w-28"
          value={value}
          onChange={(event) => setValue(event.target.value)}
        />
      </FormField>
      <Button type="submit" size="sm" variant="outline" disabled={!valid || update.isPending}>
        Save Progress
      </Button>
      {update.error && <p className="w-full text-sm text-destructive">{update.error.message}</p>}
    </form>
  );
}

/** The end of the chosen day, in the viewer's time zone. */
const endOfDay = (day: string) => new Date(`${day}T23:59:59`).toISOString();

function AddGoalDialog({
  groupId,
  members,
  open,
  onOpenChange,
  onSaved,
}: {
  groupId: string;
  members: WorkspaceMember[];
  open: boolean;
  onOpenChange: (open: boolean) => void;
  onSaved: (message: string) => void;
}) {
  const [title, setTitle] = useState('');
  const [description, setDescription] = useState('');
  const [target, setTarget] = useState('');
  const [deadline, setDeadline] = useState('');
  const [assignedTo, setAssignedTo] = useState<string[]>([]);
  const [failure, setFailure] = useState('');
  const create = useCreateGroupGoal(groupId);
  const targetNumber = Number(target);
  const ready = title.trim() !== '' && target.trim() !== '' && targetNumber > 0 && deadline !== '';

  const close = (next: boolean) => {
    setFailure('');
    onOpenChange(next);
  };
  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (!ready) return;
    const saved = await saveAndClose(
      {
        onOpenChange: close,
        notify: (message, type) => (type === 'error' ? setFailure(message) : onSaved(message)),
      },
      () =>
        create.mutateAsync({
          title: title.trim(),
          description,
          target: targetNumber,
          deadline: endOfDay(deadline),
          assignedTo,
        }),
      'Failed to add goal',
      'Goal added',
    );
    if (saved) {
      setTitle('');
      setDescription('');
      setTarget('');
      setDeadline('');
      setAssignedTo([]);
    }
  };
  const toggle = (id: string, on: boolean) =>
    setAssignedTo((now) => (on ? [...now, id] : now.filter((chosen) => chosen !== id)));

  return (
    <Dialog open={open} onOpenChange={close}>
      <DialogContent className="max-h-[90vh] overflow-y-auto sm:max-w-lg">
        <form onSubmit={(event) => void submit(event)} className="space-y-4">
          <DialogHeader>
            <DialogTitle>Add Goal</DialogTitle>
            <DialogDescription>
              Set a goal for the group and choose who works on it.
            </DialogDescription>
          </DialogHeader>
          <FormField id="goal-title" label="Title">
            <Input
              value={title}
              maxLength={200}
              placeholder="e.g., Complete Calculus Chapter 5"
              onChange={(event) => setTitle(event.target.value)}
            />
          </FormField>
          <FormField id="goal-description" label="Description">
            <Textarea
              rows={2}
              value={description}
              placeholder="What the group works towards"
              onChange={(event) => setDescription(event.target.value)}
            />
          </FormField>
          <div className="grid gap-4 sm:grid-cols-2">
            <FormField id="goal-target" label="Target">
              <Input
                type="number"
                min={0}
                step="any"
                value={target}
                placeholder="100"
                onChange={(event) => setTarget(event.target.value)}
              />
            </FormField>
            <FormField id="goal-deadline" label="Deadline">
              <Input
                type="date"
                value={deadline}
                onChange={(event) => setDeadline(event.target.value)}
              />
            </FormField>
          </div>
          <fieldset className="space-y-2">
            <legend className="text-sm font-medium">Assign to</legend>
            <div className="max-h-40 space-y-2 overflow-y-auto rounded-md border p-2">
              {members.map((member) => (
                <label key={member.id} className="flex items-center gap-2 text-sm">
                  <Checkbox
                    checked={assignedTo.includes(member.id)}
                    onCheckedChange={(checked) => toggle(member.id, checked === true)}
                  />
                  {member.name}
                </label>
              ))}
            </div>
          </fieldset>
          <DialogActions
            submitText="Add Goal"
            pendingText="Adding..."
            pending={create.isPending}
            disabled={!ready}
            error={failure}
          />
        </form>
      </DialogContent>
    </Dialog>
  );
}
