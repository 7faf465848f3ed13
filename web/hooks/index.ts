/** The client data hooks: each wraps one endpoint and one query-cache entry. */
import { useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import { fixed, getJson, send, withQuery } from '@/hooks/http';
import { type CourseInvitation, useInvalidateInvitations } from '@/hooks/useCourseInvitations';
import type { Course, Enrollment, Quiz } from '@/hooks/types';

export * from '@/hooks/types';
export * from '@/hooks/useStudents';
export * from '@/hooks/useMaterials';
export * from '@/hooks/useQuizzes';
export * from '@/hooks/useCurriculum';
export * from '@/hooks/usePlagiarismSettings';
export * from '@/hooks/useStudyTools';
export * from '@/hooks/useCourseWorkspace';
export * from '@/hooks/useCourseInvitations';
export * from '@/hooks/useProgressViews';
export * from '@/hooks/useTeacherInsights';
export * from '@/hooks/useObserverLinks';
export * from '@/hooks/useGroups';
export * from '@/hooks/useGroupGoals';
export * from '@/hooks/useVideos';

export function useCourses() {
  return useQuery({
    queryKey: ['courses'],
    queryFn: () => getJson<Course[]>('/api/courses', 'Failed to fetch courses'),
  });
}

export function useQuizzes(courseId?: string) {
  return useQuery({
    queryKey: ['quizzes', courseId],
    queryFn: () =>
      getJson<Quiz[]>(withQuery('/api/quizzes', 'courseId', courseId), 'Failed to fetch quizzes'),
  });
}

export interface WeakTopic {
  topic: string;
  average: number;
}

export function useWeaknessAnalysis() {
  return useQuery({
    queryKey: ['weakness-analysis'],
    queryFn: () =>
      getJson<WeakTopic[]>(
        '/api/analytics/weakness-analysis',
        'Napaka pri pridobivanju analitike šibkih točk',
      ),
  });
}

export interface CourseInput {
  title: string;
  description: string;
}

export function useCreateCourse() {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: (course: CourseInput) =>
      send<Course>('/api/courses', {
        method: 'POST',
        body: course,
        error: fixed('Failed to create course'),
      }),
    onSuccess: () => queryClient.invalidateQueries({ queryKey: ['courses'] }),
  });
}

export function useUpdateCourse() {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: (course: CourseInput & { id: string }) =>
      send<Course>('/api/courses', {
        method: 'PUT',
        body: course,
        error: fixed('Failed to update course'),
      }),
    onSuccess: () => queryClient.invalidateQueries({ queryKey: ['courses'] }),
  });
}

export interface NewUser {
  email: string;
  name: string;
  password: string;
  role?: string;
}

/** Registers an account; failures carry the server's answer text. The body (with the password) is never logged. */
export function useCreateUser() {
  return useMutation({
    mutationFn: async (user: NewUser) => {
      let response: Response;
      try {
        response = await fetch('/api/users', {
          method: 'POST',
          headers: { 'Content-Type': 'application/json' },
          body: JSON.stringify(user),
          credentials: 'include',
        });
      } catch (error) {
        console.error('Create user request failed:', error);
        throw error;
      }
      console.log('Create user response status:', response.status);
      if (!response.ok) {
        const text = await response.text();
        console.error('Create user failed:', text);
        throw new Error(`Failed to create user: ${text}`);
      }
      return (await response.json()) as unknown;
    },
  });
}

function useInvalidateEnrollments() {
  const queryClient = useQueryClient();
  return () =>
    Promise.all([
      queryClient.invalidateQueries({ queryKey: ['enrollments'] }),
      queryClient.invalidateQueries({ queryKey: ['courses'] }),
    ]);
}

export interface EnrollmentInput {
  courseId: string;
  studentId: string;
  notes?: string;
}

/**
 * Enrolls a student the teacher is responsible for; any other student is invited instead and enrolled
 * when they accept (the answer is then a CourseInvitation, see isInvitation).
 */
export function useEnrollStudent() {
  const invalidate = useInvalidateEnrollments();
  const invalidateInvitations = useInvalidateInvitations();
  return useMutation({
    mutationFn: (enrollment: EnrollmentInput) =>
      send<Enrollment | CourseInvitation>('/api/enrollments', {
        method: 'POST',
        body: enrollment,
        error: fixed('Failed to enroll student'),
      }),
    onSuccess: () => Promise.all([invalidate(), invalidateInvitations()]),
  });
}

export function useUnenrollStudent() {
  const invalidate = useInvalidateEnrollments();
  return useMutation({
    mutationFn: (enrollmentId: string) =>
      send<unknown>(`/api/enrollments?id=${encodeURIComponent(enrollmentId)}`, {
        method: 'DELETE',
        error: fixed('Failed to unenroll student'),
      }),
    onSuccess: invalidate,
  });
}

export interface TeacherAIRequest {
  type: string;
  [field: string]: unknown;
}

export function useTeacherAI() {
  return useMutation({
    mutationFn: (request: TeacherAIRequest) =>
      send<unknown>('/api/teacher/ai', {
        method: 'POST',
        body: request,
        error: fixed('Napaka pri AI zahtevi učitelja'),
      }),
  });
}
