/**
 * The group hooks: every client call on groups, members, invitations, group messages, assignments and
 * presence activities. Group-management writes send a CSRF token; every group write refreshes the
 * group lists that the dashboards show.
 */
import { useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import { getAllPages, getJson, send, serverFirstTolerant } from '@/hooks/http';

export type GroupRole = 'owner' | 'moderator' | 'contributor' | 'member';

export interface GroupMember {
  id: string;
  groupId?: string;
  studentId: string;
  role?: GroupRole | string;
  joinedAt?: string;
  student: { id: string; name: string | null; email: string } | null;
}

export interface Group {
  id: string;
  name: string;
  description: string | null;
  teacherId: string;
  subject?: string;
  maxMembers?: number | null;
  members?: GroupMember[];
  assignments?: unknown[];
  _count?: { members: number; messages: number };
  createdAt: string;
}

export interface GroupMessage {
  id: string;
  groupId: string;
  userId: string;
  content: string;
  createdAt: string;
  user: { id: string; name: string | null };
}

export interface GroupInvite {
  id: string;
  code: string;
  creatorId: string;
  creator: { id: string; name: string | null; email: string } | null;
  groupId: string | null;
  group: {
    id: string;
    name: string;
    description: string | null;
    _count: { members: number };
  } | null;
  title: string;
  description: string | null;
  maxMembers: number;
  isActive: boolean;
  expiresAt: string | null;
  createdAt: string;
}

export interface GroupActivity {
  id: string;
  groupId: string;
  userId: string;
  user: { id: string; name: string | null };
  activityType: 'joined' | 'left' | 'active' | 'inactive';
  timestamp: string;
}

export interface GroupInput {
  name: string;
  description: string;
  memberIds?: string[];
  /** Set by the students' workspace when it creates a group. */
  subject?: string;
  maxMembers?: number;
}

export type GroupAssignmentInput =
  { groupId: string; quizId: string } | { groupId: string; title: string; courseId: string };

function useInvalidate() {
  const queryClient = useQueryClient();
  return (...keys: unknown[][]) =>
    Promise.all(keys.map((queryKey) => queryClient.invalidateQueries({ queryKey })));
}

export function useGroups() {
  return useQuery({
    queryKey: ['groups'],
    queryFn: () => getJson<Group[]>('/api/groups', 'Failed to fetch groups'),
  });
}

export function useCreateGroup() {
  const invalidate = useInvalidate();
  return useMutation({
    mutationFn: (group: GroupInput) =>
      send<Group>('/api/groups', {
        method: 'POST',
        body: group,
        csrf: true,
        error: serverFirstTolerant('Failed to create group'),
      }),
    onSuccess: () => invalidate(['groups']),
  });
}

export function useUpdateGroup() {
  const invalidate = useInvalidate();
  return useMutation({
    mutationFn: ({ id, ...group }: GroupInput & { id: string }) =>
      send<Group>(`/api/groups/${id}`, {
        method: 'PUT',
        body: group,
        csrf: true,
        error: serverFirstTolerant('Failed to update group'),
      }),
    onSuccess: () => invalidate(['groups']),
  });
}

export function useDeleteGroup() {
  const invalidate = useInvalidate();
  return useMutation({
    mutationFn: (groupId: string) =>
      send<unknown>(`/api/groups/${groupId}`, {
        method: 'DELETE',
        csrf: true,
        error: serverFirstTolerant('Failed to delete group'),
      }),
    onSuccess: () => invalidate(['groups']),
  });
}

export function useAssignQuizToGroup() {
  const invalidate = useInvalidate();
  return useMutation({
    mutationFn: ({ groupId, ...work }: GroupAssignmentInput) =>
      send<unknown>(`/api/groups/${groupId}/assignments`, {
        method: 'POST',
        body: work,
        csrf: true,
        error: serverFirstTolerant('Failed to assign quiz to group'),
      }),
    onSuccess: () => invalidate(['groups']),
  });
}

/** A manager changes a member's role in a group. */
export function useUpdateGroupMemberRole() {
  const invalidate = useInvalidate();
  return useMutation({
    mutationFn: ({ groupId, userId, role }: { groupId: string; userId: string; role: GroupRole }) =>
      send<Group>(`/api/groups/${groupId}/members/${userId}`, {
        method: 'PUT',
        body: { role },
        csrf: true,
        error: serverFirstTolerant('Failed to update group member'),
      }),
    onSuccess: () => invalidate(['groups']),
  });
}

/** A manager removes a member from a group (or a member leaves it). */
export function useRemoveGroupMember() {
  const invalidate = useInvalidate();
  return useMutation({
    mutationFn: ({ groupId, userId }: { groupId: string; userId: string }) =>
      send<Group>(`/api/groups/${groupId}/members/${userId}`, {
        method: 'DELETE',
        csrf: true,
        error: serverFirstTolerant('Failed to remove group member'),
      }),
    onSuccess: () => invalidate(['groups']),
  });
}

export function useGroupMessages(groupId: string) {
  return useQuery({
    queryKey: ['group-messages', groupId],
    queryFn: () =>
      getAllPages<GroupMessage>(
        `/api/groups/${groupId}/messages`,
        'Failed to fetch group messages',
      ),
    enabled: !!groupId,
  });
}

export function useSendGroupMessage(groupId: string) {
  const invalidate = useInvalidate();
  return useMutation({
    mutationFn: (content: string) =>
      send<GroupMessage>(`/api/groups/${groupId}/messages`, {
        method: 'POST',
        body: { content },
        error: serverFirstTolerant('Failed to send message'),
      }),
    onSuccess: () => invalidate(['group-messages', groupId]),
  });
}

export function useUpdateStudentProfile(studentId: string) {
  const invalidate = useInvalidate();
  return useMutation({
    mutationFn: (update: {
      name?: string;
      email?: string;
      preferences?: Record<string, unknown>;
    }) =>
      send<unknown>(`/api/students/${studentId}/profile`, {
        method: 'PUT',
        body: update,
        error: serverFirstTolerant('Failed to update student profile'),
      }),
    onSuccess: () => invalidate(['student-profile', studentId]),
  });
}

export function useCreateStudentMaterial(studentId: string) {
  const invalidate = useInvalidate();
  return useMutation({
    mutationFn: (material: { title: string; type: string; url?: string; content?: string }) =>
      send<unknown>(`/api/students/${studentId}/materials`, {
        method: 'POST',
        body: material,
        error: serverFirstTolerant('Failed to create student material'),
      }),
    onSuccess: () => invalidate(['student-materials', studentId]),
  });
}

export function useCreateGroupInvite() {
  const invalidate = useInvalidate();
  return useMutation({
    mutationFn: (invite: { groupId: string; expiresInHours?: number }) =>
      send<GroupInvite>('/api/groups/invites', {
        method: 'POST',
        body: invite,
        error: serverFirstTolerant('Failed to create group invite'),
      }),
    onSuccess: () => invalidate(['group-invites']),
  });
}

export function useGroupInvites(groupId?: string) {
  return useQuery({
    queryKey: ['group-invites', groupId],
    queryFn: () =>
      getJson<GroupInvite[]>(
        groupId ? `/api/groups/${groupId}/invites` : '/api/groups/invites',
        'Failed to fetch group invites',
      ),
  });
}

export function useJoinGroupWithInvite() {
  const invalidate = useInvalidate();
  return useMutation({
    mutationFn: (inviteCode: string) =>
      send<Group>('/api/groups/join', {
        method: 'POST',
        body: { inviteCode },
        error: serverFirstTolerant('Failed to join group'),
      }),
    onSuccess: () => invalidate(['groups'], ['group-invites']),
  });
}

export function useGroupActivities(groupId: string) {
  return useQuery({
    queryKey: ['group-activities', groupId],
    queryFn: () =>
      getJson<GroupActivity[]>(
        `/api/groups/${groupId}/activities`,
        'Failed to fetch group activities',
      ),
    enabled: !!groupId,
    refetchInterval: 30_000,
  });
}

export function useUpdateGroupActivity() {
  const invalidate = useInvalidate();
  return useMutation({
    mutationFn: (activity: { groupId: string; activityType: GroupActivity['activityType'] }) =>
      send<GroupActivity>('/api/groups/activities', {
        method: 'POST',
        body: activity,
        error: serverFirstTolerant('Failed to update group activity'),
      }),
    onSuccess: (answer) => invalidate(['group-activities', answer.groupId]),
  });
}
