/**
 * Enrollment with consent: a student's course invitations (accept or decline), joining a course with
 * its code, a teacher's invitations of one course and renewing a course's join code.
 */
import { useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import { getJson, send, serverFirstTolerant } from '@/hooks/http';

export interface CourseInvitation {
  id: string;
  courseId: string;
  studentId: string;
  status: 'pending' | 'declined';
  createdAt: string;
  invited?: true;
  course?: { id: string; title: string; description?: string | null } | null;
  student?: { id: string; name: string | null; email: string } | null;
  /** A student's own list names who invited them. */
  invitedByName?: string | null;
}

const INVITATIONS_KEY = ['course-invitations'];
const MINE_KEY = [...INVITATIONS_KEY, 'mine'];
const courseKey = (courseId: string) => [...INVITATIONS_KEY, 'course', courseId];

/** Whether an enrolling write answered with an invitation rather than an enrollment. */
export function isInvitation(answer: unknown): answer is CourseInvitation {
  return (
    typeof answer === 'object' &&
    answer !== null &&
    (answer as { invited?: unknown }).invited === true
  );
}

/** The signed-in student's pending invitations, newest first. */
export function useMyCourseInvitations() {
  return useQuery({
    queryKey: MINE_KEY,
    queryFn: () =>
      getJson<CourseInvitation[]>('/api/course-invitations', 'Povabil ni bilo mogoče naložiti.'),
  });
}

/** The open and declined invitations of one of the teacher's courses. */
export function useCourseInvitations(courseId: string) {
  return useQuery({
    queryKey: courseKey(courseId),
    queryFn: () =>
      getJson<CourseInvitation[]>(
        `/api/course-invitations?courseId=${encodeURIComponent(courseId)}`,
        'Povabil ni bilo mogoče naložiti.',
      ),
    enabled: !!courseId,
  });
}

/** After the student's answer their courses and enrollments change too. */
function useRefreshAfterJoining() {
  const queryClient = useQueryClient();
  return () =>
    Promise.all(
      [INVITATIONS_KEY, ['courses'], ['enrollments'], ['user-courses']].map((queryKey) =>
        queryClient.invalidateQueries({ queryKey }),
      ),
    );
}

export function useAnswerInvitation() {
  const refresh = useRefreshAfterJoining();
  return useMutation({
    mutationFn: ({ id, accept }: { id: string; accept: boolean }) =>
      send<unknown>(
        `/api/course-invitations/${encodeURIComponent(id)}/${accept ? 'accept' : 'decline'}`,
        {
          method: 'POST',
          error: serverFirstTolerant(
            accept ? 'Povabila ni bilo mogoče sprejeti.' : 'Povabila ni bilo mogoče zavrniti.',
          ),
        },
      ),
    onSuccess: refresh,
  });
}

export function useJoinCourseWithCode() {
  const refresh = useRefreshAfterJoining();
  return useMutation({
    mutationFn: (code: string) =>
      send<{ id: string; course: { id: string; title: string } }>('/api/courses/join', {
        method: 'POST',
        body: { code },
        error: serverFirstTolerant('Vpis s kodo ni uspel.'),
      }),
    onSuccess: refresh,
  });
}

/** A new join code for the teacher's course; the old one stops working. */
export function useRenewJoinCode() {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: (courseId: string) =>
      send<{ id: string; joinCode: string }>(
        `/api/courses/${encodeURIComponent(courseId)}/join-code`,
        { method: 'POST', error: serverFirstTolerant('Kode ni bilo mogoče ustvariti.') },
      ),
    onSuccess: () => queryClient.invalidateQueries({ queryKey: ['courses'] }),
  });
}

/** Enrolling writes may answer with an invitation: its list changes. */
export function useInvalidateInvitations() {
  const queryClient = useQueryClient();
  return () => queryClient.invalidateQueries({ queryKey: INVITATIONS_KEY });
}
