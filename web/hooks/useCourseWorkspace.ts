/** Hooks of the teacher's course page and test generator: members, tasks, forum, analytics, tests. */
import { useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import { fixed, getAllPages, getJson, send, serverFirstTolerant } from '@/hooks/http';
import type { Enrollment, Material, Student } from '@/hooks/types';

export interface CourseTask {
  id: string;
  title: string;
  description: string;
  dueDate: string | null;
}

export interface ForumMessage {
  id: string;
  title: string;
  content: string;
  userId: string;
  createdAt: string;
}

export interface CourseAnalyticsSummary {
  memberCount: number;
  avgCompletedTasks: number;
  avgScore: number;
  topMember: string | null;
}

const q = (courseId: string) => `courseId=${encodeURIComponent(courseId)}`;

/** The enrollments of one course, each with its student (a teacher's view). */
export function useCourseEnrollments(courseId: string) {
  return useQuery({
    queryKey: ['enrollments', courseId],
    queryFn: () =>
      getJson<Enrollment[]>(`/api/enrollments?${q(courseId)}`, 'Failed to fetch enrollments'),
    enabled: !!courseId,
  });
}

/** The student account with exactly this e-mail, or none. */
export function useFindStudentByEmail() {
  return useMutation({
    mutationFn: async (email: string) => {
      const found = await getJson<Student[]>(
        `/api/users/search?email=${encodeURIComponent(email)}`,
        'Failed to search users',
      );
      return found[0] ?? null;
    },
  });
}

export function useCourseTasks(courseId: string) {
  return useQuery({
    queryKey: ['course-tasks', courseId],
    queryFn: () =>
      getJson<CourseTask[]>(`/api/course-tasks?${q(courseId)}`, 'Failed to fetch tasks'),
    enabled: !!courseId,
  });
}

export interface NewCourseTask {
  courseId: string;
  title: string;
  description: string;
  dueDate: string;
}

export function useCreateCourseTask() {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: (task: NewCourseTask) =>
      send<CourseTask>('/api/course-tasks', {
        method: 'POST',
        body: task,
        error: serverFirstTolerant('Napaka pri dodajanju naloge.'),
      }),
    onSuccess: (_task, { courseId }) =>
      queryClient.invalidateQueries({ queryKey: ['course-tasks', courseId] }),
  });
}

/** A file material of a course, sent as a multipart form. */
export function useUploadCourseMaterial() {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: (form: FormData) =>
      send<Material>('/api/materials', {
        method: 'POST',
        body: form,
        error: serverFirstTolerant('Failed to upload material'),
      }),
    onSuccess: () => queryClient.invalidateQueries({ queryKey: ['materials'] }),
  });
}

export function useCourseForum(courseId: string) {
  return useQuery({
    queryKey: ['course-forum', courseId],
    queryFn: () =>
      getAllPages<ForumMessage>(
        `/api/course-forum?${q(courseId)}`,
        'Napaka pri pridobivanju foruma.',
      ),
    enabled: !!courseId,
  });
}

export function usePostForumMessage() {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: (message: { courseId: string; userId: string; title: string; content: string }) =>
      send<ForumMessage>('/api/course-forum', {
        method: 'POST',
        body: message,
        error: serverFirstTolerant('Napaka pri dodajanju sporočila.'),
      }),
    onSuccess: (_message, { courseId }) =>
      queryClient.invalidateQueries({ queryKey: ['course-forum', courseId] }),
  });
}

export function useCourseAnalytics(courseId: string) {
  return useQuery({
    queryKey: ['course-analytics', courseId],
    queryFn: () =>
      getJson<CourseAnalyticsSummary>(
        `/api/course-analytics?${q(courseId)}`,
        'Napaka pri analitiki.',
      ),
    enabled: !!courseId,
  });
}

export interface GeneratedQuestion {
  id: string;
  type: string;
  question: string;
  options?: string[];
  correctAnswer?: string;
  explanation?: string;
}

export interface GeneratedTest {
  id: string;
  subject: string;
  topic: string;
  grade: string;
  questions: GeneratedQuestion[];
  createdAt: string;
  assignedStudents: string[];
  /** Why the test holds only the sample question (no AI service answered); absent otherwise. */
  notice?: string;
}

export interface TestRequest {
  subject: string;
  topic: string;
  grade: string;
  difficulty: string;
  studentIds: string[];
}

export function useGenerateTeacherTest() {
  return useMutation({
    mutationFn: async (request: TestRequest): Promise<GeneratedTest> => {
      const answer = await send<{ test: GeneratedTest; notice?: string }>(
        '/api/teacher/fake-tests/generate',
        { method: 'POST', body: request, csrf: true, error: fixed('Failed to generate test') },
      );
      return answer.notice ? { ...answer.test, notice: answer.notice } : answer.test;
    },
  });
}

export function useAssignTeacherTest() {
  return useMutation({
    mutationFn: (assignment: { testId: string; studentIds: string[] }) =>
      send<unknown>('/api/teacher/fake-tests/assign', {
        method: 'POST',
        body: assignment,
        csrf: true,
        error: fixed('Failed to assign test'),
      }),
  });
}
