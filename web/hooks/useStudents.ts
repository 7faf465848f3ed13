/** Hooks for teachers' student management and the signed-in user's own analytics. */
import { useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import { getJson, send, serverFirst } from '@/hooks/http';
import type {
  CurrentUser,
  Enrollment,
  Student,
  StudentMaterial,
  StudentProfile,
} from '@/hooks/types';

export function useEnrollments() {
  return useQuery({
    queryKey: ['enrollments'],
    queryFn: () => getJson<Enrollment[]>('/api/enrollments', 'Failed to fetch enrollments'),
  });
}

export function useStudents() {
  return useQuery({
    queryKey: ['students'],
    queryFn: () => getJson<Student[]>('/api/students', 'Failed to fetch students'),
  });
}

export function useStudentProfile(studentId: string) {
  return useQuery({
    queryKey: ['student-profile', studentId],
    queryFn: () =>
      getJson<StudentProfile>(
        `/api/students/${studentId}/profile`,
        'Failed to fetch student profile',
      ),
    enabled: !!studentId,
  });
}

export function useStudentMaterials(studentId: string) {
  return useQuery({
    queryKey: ['student-materials', studentId],
    queryFn: () =>
      getJson<StudentMaterial[]>(
        `/api/students/${studentId}/materials`,
        'Failed to fetch student materials',
      ),
    enabled: !!studentId,
  });
}

/** The `progress` list of the student's own profile; an answer without one yields an empty list. */
export function useProgress() {
  return useQuery({
    queryKey: ['progress'],
    queryFn: async () => {
      const profile = await getJson<{ progress?: unknown[] } | null>(
        '/api/students/profile',
        'Failed to fetch progress',
      );
      return profile?.progress ?? [];
    },
  });
}

export function useAnalyticsProgress() {
  return useQuery({
    queryKey: ['analytics-progress'],
    queryFn: () =>
      getJson<unknown>('/api/analytics/progress', 'Failed to fetch analytics progress'),
  });
}

export function useAnalyticsSuggestions() {
  return useQuery({
    queryKey: ['analytics-suggestions'],
    queryFn: () =>
      getJson<unknown[]>('/api/analytics/suggestions', 'Failed to fetch analytics suggestions'),
  });
}

export function useAnalyticsComparison() {
  return useQuery({
    queryKey: ['analytics-comparison'],
    queryFn: () =>
      getJson<Record<string, unknown>>(
        '/api/analytics/comparison',
        'Failed to fetch analytics comparison',
      ),
  });
}

export function useCurrentUser() {
  return useQuery({
    queryKey: ['current-user'],
    queryFn: () => getJson<CurrentUser>('/api/users/me', 'Failed to fetch current user'),
  });
}

export interface NewStudent {
  email: string;
  name: string;
  password: string;
}

export function useCreateStudent() {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: (student: NewStudent) =>
      send<Student>('/api/students', {
        method: 'POST',
        body: student,
        csrf: true,
        error: serverFirst('Failed to create student'),
      }),
    onSuccess: () => queryClient.invalidateQueries({ queryKey: ['students'] }),
  });
}

export interface AssignMaterialInput {
  studentId: string;
  /** A material object (sent as JSON) or a multipart form with an uploaded file. */
  materialData: Record<string, unknown> | FormData;
}

export function useAssignMaterialToStudent() {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: ({ studentId, materialData }: AssignMaterialInput) =>
      send<StudentMaterial>(`/api/students/${studentId}/materials`, {
        method: 'POST',
        body: materialData,
        csrf: true,
        error: serverFirst('Failed to assign material to student'),
      }),
    onSuccess: (_answer, { studentId }) =>
      queryClient.invalidateQueries({ queryKey: ['student-materials', studentId] }),
  });
}

export function useDeleteStudent() {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: (studentId: string) =>
      send<unknown>(`/api/students/${studentId}`, {
        method: 'DELETE',
        csrf: true,
        error: serverFirst('Failed to delete student'),
      }),
    // Everything that showed the student goes stale, in this order.
    onSuccess: (_answer, studentId) =>
      Promise.all([
        queryClient.invalidateQueries({ queryKey: ['students'] }),
        queryClient.invalidateQueries({ queryKey: ['student-profile', studentId] }),
        queryClient.invalidateQueries({ queryKey: ['student-materials', studentId] }),
        queryClient.invalidateQueries({ queryKey: ['enrollments'] }),
      ]),
  });
}

/**
 * Creates an account from the registration page. Resolves with the server's answer whatever its
 * status: the page reads a refusal's reason from it.
 */
export function useRegisterUser() {
  return useMutation({
    mutationFn: (body: object) =>
      fetch('/api/users', {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify(body),
      }),
  });
}
