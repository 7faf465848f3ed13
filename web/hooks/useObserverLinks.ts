/** Observer links: the caller's active links, creating and revoking one, and what a link opens. */
import { useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import { fixed, getJson, send, serverFirstTolerant } from '@/hooks/http';
import type { LinkedStudent } from '@/hooks/useParent';

export interface ObserverLinkRecord {
  id: string;
  studentId: string;
  studentName?: string;
  token: string;
  expiresAt: string;
  createdAt: string;
}

export interface CreatedObserverLink extends ObserverLinkRecord {
  link?: string;
}

/** The student's progress as an observer link shows it (no e-mail address). */
export type ObservedStudent = Omit<LinkedStudent, 'email'>;

const KEY = ['observer-links'];

/** The caller's unexpired links, newest first, with `create` and `revoke`. */
export function useObserverLinks(enabled = true) {
  const queryClient = useQueryClient();
  const query = useQuery({
    queryKey: KEY,
    queryFn: () =>
      getJson<ObserverLinkRecord[]>(
        '/api/teacher/observer-links',
        'Failed to fetch observer links',
      ),
    enabled,
  });
  const create = useMutation({
    mutationFn: (studentId: string) =>
      send<CreatedObserverLink>('/api/parent/observer/create', {
        method: 'POST',
        body: { studentId },
        error: fixed('Failed to create observer link'),
      }),
    onSuccess: () => queryClient.invalidateQueries({ queryKey: KEY }),
  });
  const revoke = useMutation({
    mutationFn: (id: string) =>
      send<{ success: boolean }>(`/api/teacher/observer-links/${encodeURIComponent(id)}`, {
        method: 'DELETE',
        error: serverFirstTolerant('Failed to revoke observer link'),
      }),
    onSuccess: () => queryClient.invalidateQueries({ queryKey: KEY }),
  });
  return Object.assign(query, { create, revoke });
}

/** What the link with this student id and token opens; fails when the link is not (or no longer) valid. */
export function useObservedStudent(studentId: string, token: string) {
  return useQuery({
    // The token stays out of the key, so no cache ever writes it down.
    queryKey: ['observed-student', studentId],
    queryFn: () =>
      send<ObservedStudent>('/api/parent/observer/view', {
        method: 'POST',
        body: { studentId, token },
        error: serverFirstTolerant('This observer link is invalid or has expired'),
      }),
    enabled: Boolean(studentId && token),
    retry: false,
  });
}
