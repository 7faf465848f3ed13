import { format } from 'date-fns';
import { Award, Crown, Plus, Shield, Users, UserX } from 'lucide-react';
import { useQueryClient } from '@tanstack/react-query';
import { type FormEvent, useEffect, useState } from 'react';
import { z } from 'zod/mini';
import { CollaborativeCanvas } from '@/components/canvas/lazy-canvas';
import { GroupGoals } from '@/components/groups/group-goals';
import {
  activitiesOf,
  capitalised,
  countGoals,
  grantableRoles,
  isManager,
  mayActOn,
  membersOf,
  viewerRole,
  type WorkspaceActivity,
} from '@/components/groups/workspace';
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
import { Input } from '@/components/ui/input';
import { Label } from '@/components/ui/label';
import {
  Select,
  SelectContent,
  SelectItem,
  SelectTrigger,
  SelectValue,
} from '@/components/ui/select';
import { Tabs, TabsContent, TabsList, TabsTrigger } from '@/components/ui/tabs';
import { Textarea } from '@/components/ui/textarea';
import { useDraft } from '@/hooks/useDraft';
import {
  type Group,
  type GroupRole,
  useCreateGroup,
  useGroupGoals,
  useGroupMessages,
  useGroups,
  useRemoveGroupMember,
  useSendGroupMessage,
  useUpdateGroupMemberRole,
} from '@/hooks';
import { useRealtime } from '@/hooks/useRealtime';
import { cn } from '@/lib/utils';

const ROLE_LOOK: Record<GroupRole, { className: string; icon: typeof Crown }> = {
  owner: {
    className: 'bg-purple-100 text-purple-800 dark:bg-purple-900/40 dark:text-purple-200',
    icon: Crown,
  },
  moderator: {
    className: 'bg-blue-100 text-blue-800 dark:bg-blue-900/40 dark:text-blue-200',
    icon: Shield,
  },
  contributor: {
    className: 'bg-green-100 text-green-800 dark:bg-green-900/40 dark:text-green-200',
    icon: Award,
  },
  member: { className: 'bg-muted text-muted-foreground', icon: Users },
};

function RoleBadge({ role }: { role: GroupRole }) {
  const look = ROLE_LOOK[role];
  const Icon = look.icon;
  return (
    <Badge className={cn('gap-1 border-transparent', look.className)}>
      <Icon className="size-3" aria-hidden />
      {capitalised(role)}
    </Badge>
  );
}

const shortTime = (iso: string) => format(new Date(iso), 'MMM d, h:mm a');
const longTime = (iso: string) => format(new Date(iso), 'MMM d, yyyy h:mm a');

interface StudyGroupsWithRolesProps {
  userId: string;
  className?: string;
}

/** The students' study groups, stored on the server, with roles deciding who manages members. */
export function StudyGroupsWithRoles({ userId, className = '' }: StudyGroupsWithRolesProps) {
  const groups = useGroups();
  const online = useGroupPresence(userId, groups.data);
  const [createOpen, setCreateOpen] = useState(false);
  const [chosenId, setChosenId] = useState<string | null>(null);
  // Both persist while the workspace lives, across closing and reopening the group dialog.
  const [tab, setTab] = useState('overview');
  const [canvasId, setCanvasId] = useState<string | null>(null);

  useEffect(() => {
    if (groups.error) console.error('Error loading groups:', groups.error);
  }, [groups.error]);

  const list = groups.data ?? [];
  const chosen = list.find((group) => group.id === chosenId) ?? null;

  return (
    <div className={cn('space-y-6', className)}>
      <div className="flex flex-wrap items-center justify-between gap-3">
        <div className="flex items-center gap-3">
          <h2 className="text-2xl font-bold">Study Groups with Roles</h2>
          <Badge variant={online.connected ? 'default' : 'outline'}>
            {online.connected ? 'Connected' : 'Disconnected'}
          </Badge>
        </div>
        <Button onClick={() => setCreateOpen(true)}>
          <Plus className="size-4" aria-hidden />
          Create Group
        </Button>
      </div>

      {groups.isPending ? (
        <p className="text-muted-foreground">Loading groups...</p>
      ) : groups.isError ? (
        <Card>
          <CardContent className="py-8 text-center text-destructive">
            Could not load your study groups. Please try again.
          </CardContent>
        </Card>
      ) : list.length === 0 ? (
        <Card>
          <CardContent className="flex flex-col items-center gap-3 py-10 text-center">
            <Users className="size-10 text-muted-foreground" aria-hidden />
            <h3 className="text-lg font-semibold">No study groups yet</h3>
            <p className="text-muted-foreground">Create your first study group to get started</p>
            <Button onClick={() => setCreateOpen(true)}>Create Group</Button>
          </CardContent>
        </Card>
      ) : (
        <div className="grid gap-4 md:grid-cols-2">
          {list.map((group) => (
            <GroupCard
              key={group.id}
              group={group}
              userId={userId}
              onOpen={() => setChosenId(group.id)}
            />
          ))}
        </div>
      )}

      <CreateGroupForm open={createOpen} onOpenChange={setCreateOpen} />
      {chosen && (
        <GroupDialog
          group={chosen}
          userId={userId}
          tab={tab}
          onTab={setTab}
          canvasId={canvasId}
          onCanvas={setCanvasId}
          online={online.users(chosen.id)}
          onClose={() => setChosenId(null)}
        />
      )}
    </div>
  );
}

/**
 * Which members of the viewer's groups the live channel reports present. Presence only marks members
 * the stored group has; someone reported who is not among them means the list is stale, so it is read again.
 */
function useGroupPresence(userId: string, groups: Group[] | undefined) {
  const queryClient = useQueryClient();
  const [present, setPresent] = useState<Record<string, string[]>>({});
  const isMember = (groupId: string, id: string) =>
    (groups ?? []).some(
      (group) => group.id === groupId && (group.members ?? []).some((m) => m.studentId === id),
    );
  const realtime = useRealtime(userId, {
    disconnect: () => setPresent({}),
    'user-joined': (event: { groupId: string; userId: string }) => {
      if (!isMember(event.groupId, event.userId)) {
        void queryClient.invalidateQueries({ queryKey: ['groups'] });
      }
      setPresent((now) => ({
        ...now,
        [event.groupId]: [
          ...(now[event.groupId] ?? []).filter((id) => id !== event.userId),
          event.userId,
        ],
      }));
    },
    'user-left': (event: { groupId: string; userId: string }) =>
      setPresent((now) => ({
        ...now,
        [event.groupId]: (now[event.groupId] ?? []).filter((id) => id !== event.userId),
      })),
  });
  return {
    connected: realtime.connected,
    /** The group's members present now; the viewer counts while connected. */
    users: (groupId: string) =>
      new Set([...(present[groupId] ?? []), ...(realtime.connected ? [userId] : [])]),
  };
}

function GroupCard({
  group,
  userId,
  onOpen,
}: {
  group: Group;
  userId: string;
  onOpen: () => void;
}) {
  const goals = useGroupGoals(group.id);
  return (
    <Card
      role="button"
      tabIndex={0}
      data-testid="study-group-card"
      className="cursor-pointer transition-shadow hover:shadow-md"
      onClick={onOpen}
      onKeyDown={(event) => {
        if (event.key === 'Enter' || event.key === ' ') {
          event.preventDefault();
          onOpen();
        }
      }}
    >
      <CardHeader>
        <CardTitle className="flex items-center gap-2">
          {group.name}
          {group.teacherId === userId && (
            <Crown className="size-4 text-purple-600" aria-label="Creator" />
          )}
        </CardTitle>
        {group.description && <CardDescription>{group.description}</CardDescription>}
      </CardHeader>
      <CardContent className="flex flex-wrap items-center gap-2 text-sm">
        {group.subject && <Badge variant="secondary">{group.subject}</Badge>}
        <span>{group.members?.length ?? 0} members</span>
        <Badge variant="outline">Active</Badge>
        <span className="text-muted-foreground">
          {goals.isPending
            ? 'Loading goals...'
            : goals.isError
              ? 'Goals unavailable'
              : `${countGoals(goals.data, 'active')} active goals`}
        </span>
      </CardContent>
    </Card>
  );
}

function CreateGroupForm({
  open,
  onOpenChange,
}: {
  open: boolean;
  onOpenChange: (open: boolean) => void;
}) {
  const [name, setName] = useState('');
  const [description, setDescription] = useState('');
  const [subject, setSubject] = useState('');
  const [maxMembers, setMaxMembers] = useState(50);
  const create = useCreateGroup();
  const ready = name.trim() !== '' && subject.trim() !== '';
  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (!ready) return;
    try {
      await create.mutateAsync({ name, description, subject, maxMembers });
      setName('');
      setDescription('');
      setSubject('');
      setMaxMembers(50);
      onOpenChange(false);
    } catch (error) {
      console.error('Error creating group:', error);
    }
  };
  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <DialogContent aria-describedby={undefined}>
        <form onSubmit={(event) => void submit(event)} className="space-y-4">
          <DialogHeader>
            <DialogTitle>Create Study Group</DialogTitle>
          </DialogHeader>
          <FormField id="study-group-name" label="Group Name">
            <Input
              value={name}
              placeholder="Enter group name"
              onChange={(event) => setName(event.target.value)}
            />
          </FormField>
          <FormField id="study-group-description" label="Description">
            <Textarea
              rows={3}
              value={description}
              placeholder="Describe your study group"
              onChange={(event) => setDescription(event.target.value)}
            />
          </FormField>
          <FormField id="study-group-subject" label="Subject">
            <Input
              value={subject}
              placeholder="e.g., Mathematics, Physics, Chemistry"
              onChange={(event) => setSubject(event.target.value)}
            />
          </FormField>
          <FormField id="study-group-max" label="Max Members">
            <Input
              type="number"
              min={2}
              max={100}
              value={maxMembers}
              onChange={(event) => setMaxMembers(Number(event.target.value))}
            />
          </FormField>
          <DialogActions
            submitText="Create Group"
            pending={create.isPending}
            disabled={!ready}
            error={create.error?.message}
          />
        </form>
      </DialogContent>
    </Dialog>
  );
}

interface GroupDialogProps {
  group: Group;
  online: Set<string>;
  userId: string;
  tab: string;
  onTab: (tab: string) => void;
  canvasId: string | null;
  onCanvas: (id: string) => void;
  onClose: () => void;
}

function GroupDialog({
  group,
  userId,
  tab,
  onTab,
  canvasId,
  onCanvas,
  online,
  onClose,
}: GroupDialogProps) {
  const messages = useGroupMessages(group.id);
  const goals = useGroupGoals(group.id);
  const members = membersOf(group, messages.data);
  const activities = activitiesOf(group, messages.data, goals.data);
  const role = viewerRole(group, userId);
  const contributions = members.reduce((sum, member) => sum + member.contributions, 0);

  return (
    <Dialog open onOpenChange={(open) => !open && onClose()}>
      <DialogContent className="max-h-[90vh] overflow-y-auto sm:max-w-3xl">
        <DialogHeader>
          <DialogTitle className="flex items-center gap-2">
            {group.name}
            {group.teacherId === userId && (
              <Crown className="size-4 text-purple-600" aria-label="Creator" />
            )}
          </DialogTitle>
          <DialogDescription>{group.description || group.subject || ' '}</DialogDescription>
        </DialogHeader>
        <Tabs value={tab} onValueChange={onTab}>
          <TabsList className="grid h-auto w-full grid-cols-3 sm:grid-cols-5">
            <TabsTrigger value="overview" className="h-8">
              Overview
            </TabsTrigger>
            <TabsTrigger value="members" className="h-8">
              Members
            </TabsTrigger>
            <TabsTrigger value="goals" className="h-8">
              Goals
            </TabsTrigger>
            <TabsTrigger value="canvas" className="h-8">
              Canvas
            </TabsTrigger>
            <TabsTrigger value="activity" className="h-8">
              Activity
            </TabsTrigger>
          </TabsList>

          <TabsContent value="overview" className="space-y-4">
            <div className="grid grid-cols-3 gap-3 text-center">
              <Figure label="Members" value={members.length} />
              <Figure label="Goals Completed" value={countGoals(goals.data, 'completed')} />
              <Figure label="Total Contributions" value={contributions} />
            </div>
            <h4 className="font-semibold">Recent Activity</h4>
            <ActivityList activities={activities.slice(0, 5)} time={shortTime} />
          </TabsContent>

          <TabsContent value="members" className="space-y-3">
            <div className="flex items-center gap-2">
              <h4 className="font-semibold">Group Members</h4>
              <Badge variant="secondary">
                {members.length}/{group.maxMembers ?? '∞'}
              </Badge>
            </div>
            {members.map((member) => (
              <MemberRow
                key={member.id}
                groupId={group.id}
                member={member}
                own={member.id === userId}
                online={online.has(member.id)}
                viewer={role}
              />
            ))}
          </TabsContent>

          <TabsContent value="goals">
            <GroupGoals
              groupId={group.id}
              goals={goals}
              members={members}
              viewerId={userId}
              manager={role !== null && isManager(role)}
            />
          </TabsContent>

          <TabsContent value="canvas">
            {canvasId ? (
              <CollaborativeCanvas
                canvasId={canvasId}
                groupId={group.id}
                userId={userId}
                userName="User"
              />
            ) : (
              <div className="space-y-3">
                <div className="flex items-center justify-between">
                  <h4 className="font-semibold">Select a Canvas</h4>
                  <Button size="sm" variant="outline" onClick={comingSoon}>
                    New Canvas
                  </Button>
                </div>
                {/* Every group has its canvas, made with it under the group's id. */}
                <Card
                  role="button"
                  tabIndex={0}
                  className="cursor-pointer hover:shadow-md"
                  onClick={() => onCanvas(group.id)}
                  onKeyDown={(event) => event.key === 'Enter' && onCanvas(group.id)}
                >
                  <CardHeader>
                    <CardTitle className="text-base">{group.name}</CardTitle>
                    <CardDescription>Updated {shortTime(group.createdAt)}</CardDescription>
                  </CardHeader>
                </Card>
              </div>
            )}
          </TabsContent>

          <TabsContent value="activity" className="space-y-4">
            <h4 className="font-semibold">All Activity</h4>
            <MessageComposer groupId={group.id} />
            {messages.isError ? (
              <p className="text-sm text-destructive">Could not load the group's messages.</p>
            ) : (
              <ActivityList activities={activities} time={longTime} />
            )}
          </TabsContent>
        </Tabs>
        {role && isManager(role) && (
          <p className="text-xs text-muted-foreground">You manage this group&apos;s members.</p>
        )}
      </DialogContent>
    </Dialog>
  );
}

function comingSoon() {
  window.alert('Create new canvas functionality coming soon!');
}

function Figure({ label, value }: { label: string; value: number }) {
  return (
    <div className="rounded-lg border p-3">
      <p className="text-2xl font-bold">{value}</p>
      <p className="text-xs text-muted-foreground">{label}</p>
    </div>
  );
}

function ActivityList({
  activities,
  time,
}: {
  activities: WorkspaceActivity[];
  time: (iso: string) => string;
}) {
  if (activities.length === 0)
    return <p className="text-sm text-muted-foreground">No activity yet</p>;
  return (
    <ul className="space-y-3">
      {activities.map((activity) => (
        <li key={activity.id} className="flex gap-3" data-testid="group-activity">
          <span className="flex size-8 shrink-0 items-center justify-center rounded-full bg-primary/10 text-sm font-medium text-primary">
            {activity.userName.charAt(0).toUpperCase()}
          </span>
          <div className="min-w-0">
            <p className="break-words text-sm">
              <span className="font-medium">{activity.userName}</span> {activity.description}
            </p>
            <p className="text-xs text-muted-foreground">{time(activity.timestamp)}</p>
          </div>
        </li>
      ))}
    </ul>
  );
}

function MessageComposer({ groupId }: { groupId: string }) {
  // Kept as a draft while typed: an ended session does not lose it.
  const {
    value: content,
    set: setContent,
    discard,
  } = useDraft(`group-message:${groupId}`, z.string(), '');
  const send = useSendGroupMessage(groupId);
  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (!content.trim()) return;
    try {
      await send.mutateAsync(content.trim());
      discard();
    } catch {
      // The error line below shows the failure; the text stays for another try.
    }
  };
  return (
    <form onSubmit={(event) => void submit(event)} className="space-y-2">
      <Label htmlFor={`group-message-${groupId}`} className="sr-only">
        Message
      </Label>
      <div className="flex gap-2">
        <Input
          id={`group-message-${groupId}`}
          value={content}
          placeholder="Write a message to the group"
          onChange={(event) => setContent(event.target.value)}
        />
        <Button type="submit" disabled={send.isPending || !content.trim()}>
          Send
        </Button>
      </div>
      {send.error && <p className="text-sm text-destructive">{send.error.message}</p>}
    </form>
  );
}

function MemberRow({
  groupId,
  member,
  own,
  online,
  viewer,
}: {
  groupId: string;
  member: ReturnType<typeof membersOf>[number];
  own: boolean;
  online: boolean;
  viewer: GroupRole | null;
}) {
  const changeRole = useUpdateGroupMemberRole();
  const remove = useRemoveGroupMember();
  const manageable = viewer !== null && mayActOn(viewer, member.role, own);
  const failure = changeRole.error ?? remove.error;
  return (
    <div
      className="flex flex-wrap items-center gap-3 rounded-lg border p-3"
      data-testid="group-member"
    >
      <span className="flex size-9 items-center justify-center rounded-full bg-primary/10 font-medium text-primary">
        {member.name.charAt(0).toUpperCase()}
      </span>
      <div className="min-w-48 flex-1">
        <p className="flex flex-wrap items-center gap-2 font-medium">
          {member.name}
          {own && <Badge variant="secondary">You</Badge>}
          {online && (
            <span className="flex items-center gap-1 text-xs text-green-700 dark:text-green-400">
              <span className="size-2 rounded-full bg-green-500" aria-hidden />
              Online
            </span>
          )}
          <RoleBadge role={member.role} />
        </p>
        <p className="text-xs text-muted-foreground">{member.contributions} contributions</p>
        {failure && <p className="text-xs text-destructive">{failure.message}</p>}
      </div>
      {manageable && viewer && (
        <div className="flex items-center gap-2">
          <Select
            value={member.role}
            onValueChange={(role) =>
              changeRole.mutate({ groupId, userId: member.id, role: role as GroupRole })
            }
          >
            <SelectTrigger className="w-36" aria-label={`Role of ${member.name}`}>
              <SelectValue />
            </SelectTrigger>
            <SelectContent>
              {grantableRoles(viewer).map((role) => (
                <SelectItem key={role} value={role}>
                  {capitalised(role)}
                </SelectItem>
              ))}
            </SelectContent>
          </Select>
          <Button
            variant="ghost"
            size="icon"
            aria-label={`Remove ${member.name}`}
            onClick={() => remove.mutate({ groupId, userId: member.id })}
          >
            <UserX className="size-4" aria-hidden />
          </Button>
        </div>
      )}
    </div>
  );
}
