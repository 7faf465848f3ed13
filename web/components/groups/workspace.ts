/** The study-group workspace's view of stored groups: roles, members and the activity feed. */
import type { Group, GroupGoal, GroupMessage, GroupRole } from '@/hooks';

export const ROLE_RANK: Record<GroupRole, number> = {
  member: 0,
  contributor: 1,
  moderator: 2,
  owner: 3,
};

/** A role value outside the four is drawn, and ranked, like `member`. */
export function roleOf(value: string | undefined): GroupRole {
  return value && value in ROLE_RANK ? (value as GroupRole) : 'member';
}

export const isManager = (role: GroupRole) => role === 'owner' || role === 'moderator';

/** A manager acts only on members ranked below them, never on themselves or the owner. */
export function mayActOn(viewer: GroupRole, target: GroupRole, ownRow: boolean): boolean {
  return !ownRow && isManager(viewer) && ROLE_RANK[target] < ROLE_RANK[viewer];
}

/** The roles a manager may give: below their own, so only the owner appoints moderators. */
export function grantableRoles(viewer: GroupRole): GroupRole[] {
  return (['member', 'contributor', 'moderator'] as GroupRole[]).filter(
    (role) => ROLE_RANK[role] < ROLE_RANK[viewer],
  );
}

export const capitalised = (text: string) => text.charAt(0).toUpperCase() + text.slice(1);

export interface WorkspaceMember {
  id: string;
  name: string;
  email: string;
  role: GroupRole;
  joinedAt: string;
  contributions: number;
}

export interface WorkspaceActivity {
  id: string;
  type: 'message' | 'member_joined' | 'goal_completed';
  userId: string;
  userName: string;
  description: string;
  timestamp: string;
}

/** The group's members, each with the messages they wrote in it as contributions. */
export function membersOf(group: Group, messages: GroupMessage[] = []): WorkspaceMember[] {
  return (group.members ?? []).map((member) => ({
    id: member.studentId,
    name: member.student?.name || member.student?.email || 'User ' + member.studentId,
    email: member.student?.email ?? '',
    role: roleOf(member.role),
    joinedAt: member.joinedAt ?? group.createdAt,
    contributions: messages.filter((message) => message.userId === member.studentId).length,
  }));
}

/** Messages, arrivals and goals reached, newest first. */
export function activitiesOf(
  group: Group,
  messages: GroupMessage[] = [],
  goals: GroupGoal[] = [],
): WorkspaceActivity[] {
  const members = membersOf(group);
  const nameOf = (id: string) => members.find((member) => member.id === id)?.name ?? 'User ' + id;
  const arrivals: WorkspaceActivity[] = members.map((member) => ({
    id: `joined-${member.id}`,
    type: 'member_joined',
    userId: member.id,
    userName: member.name,
    description: 'Joined the group',
    timestamp: member.joinedAt,
  }));
  const posts: WorkspaceActivity[] = messages.map((message) => ({
    id: message.id,
    type: 'message',
    userId: message.userId,
    userName: message.user?.name || 'User ' + message.userId,
    description: message.content,
    timestamp: message.createdAt,
  }));
  const reached: WorkspaceActivity[] = goals.flatMap((goal) =>
    goal.completedAt
      ? [
          {
            id: `goal-${goal.id}`,
            type: 'goal_completed' as const,
            userId: goal.completedBy ?? '',
            userName: goal.completedBy ? nameOf(goal.completedBy) : 'Someone',
            description: `Completed goal "${goal.title}"`,
            timestamp: goal.completedAt,
          },
        ]
      : [],
  );
  return [...posts, ...reached, ...arrivals].sort((a, b) => b.timestamp.localeCompare(a.timestamp));
}

/** A goal's progress bar width in percent: never past the end. */
export const goalPercent = (goal: Pick<GroupGoal, 'current' | 'target'>) =>
  goal.target > 0 ? Math.min((goal.current / goal.target) * 100, 100) : 0;

/** The goals still being worked on, and those reached. */
export const countGoals = (goals: GroupGoal[] = [], status: GroupGoal['status']) =>
  goals.filter((goal) => goal.status === status).length;

/** The viewer's role in the group; null when they are not in it. */
export function viewerRole(group: Group, userId: string): GroupRole | null {
  if (group.teacherId === userId) return 'owner';
  const own = (group.members ?? []).find((member) => member.studentId === userId);
  return own ? roleOf(own.role) : null;
}
