/**
 * A study group's goals: the group's people read them; its owner and moderators add, edit and delete
 * them; an assignee moves a goal's progress. Every write refreshes the group's goal list.
 */
import { useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import { getJson, send, serverFirstTolerant } from '@/hooks/http';

export type GoalStatus = 'active' | 'completed' | 'overdue';

export interface GroupGoal {
  id: string;
  groupId: string;
  title: string;
  description: string;
  target: number;
  current: number;
  deadline: string;
  /** The ids of the group's members the goal is assigned to. */
  assignedTo: string[];
  status: GoalStatus;
  /** When, and by whom, the goal reached its target; null while it has not. */
  completedAt: string | null;
  completedBy: string | null;
  createdAt: string;
  updatedAt: string;
}

export interface GroupGoalInput {
  title: string;
  description: string;
  target: number;
  current?: number;
  deadline: string;
  assignedTo: string[];
}

export type GroupGoalChange = Partial<GroupGoalInput> & { goalId: string };

const goalsKey = (groupId: string) => ['group-goals', groupId];

export function useGroupGoals(groupId: string) {
  return useQuery({
    queryKey: goalsKey(groupId),
    queryFn: () => getJson<GroupGoal[]>(`/api/groups/${groupId}/goals`, 'Failed to fetch goals'),
    enabled: !!groupId,
  });
}

function useGoalWrite<T>(groupId: string, write: (input: T) => Promise<unknown>) {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: write,
    onSuccess: () => queryClient.invalidateQueries({ queryKey: goalsKey(groupId) }),
  });
}

export function useCreateGroupGoal(groupId: string) {
  return useGoalWrite(groupId, (goal: GroupGoalInput) =>
    send<GroupGoal>(`/api/groups/${groupId}/goals`, {
      method: 'POST',
      body: goal,
      csrf: true,
      error: serverFirstTolerant('Failed to add goal'),
    }),
  );
}

/** Changes the fields given; an assignee gives only `current`. */
export function useUpdateGroupGoal(groupId: string) {
  return useGoalWrite(groupId, ({ goalId, ...change }: GroupGoalChange) =>
    send<GroupGoal>(`/api/groups/${groupId}/goals/${goalId}`, {
      method: 'PUT',
      body: change,
      csrf: true,
      error: serverFirstTolerant('Failed to update goal'),
    }),
  );
}

export function useDeleteGroupGoal(groupId: string) {
  return useGoalWrite(groupId, (goalId: string) =>
    send<unknown>(`/api/groups/${groupId}/goals/${goalId}`, {
      method: 'DELETE',
      csrf: true,
      error: serverFirstTolerant('Failed to delete goal'),
    }),
  );
}
