import { useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import { getJson, send, serverFirstTolerant, withQuery } from '@/hooks/http';

export interface NewTopic {
  subjectCode: string;
  name: string;
  description?: string;
  gradeLevelId?: string;
  /** Calendar days "YYYY-MM-DD". */
  startDate?: string;
  endDate?: string;
}

export interface TopicChanges {
  id: string;
  name?: string;
  description?: string;
  startDate?: string;
  endDate?: string;
  learningObjectives?: string;
}

export interface CurriculumSubject {
  code?: string;
  name?: string;
}

/** A unit of the plan as the server answers it; every field but `id` may be missing. */
export interface CurriculumUnit {
  id: string;
  name?: string;
  title?: string;
  status?: string;
  difficulty?: string | null;
  createdAt?: string;
  resources?: unknown[];
  materials?: number;
  quizzes?: number;
  learningObjectives?: string;
  startDate?: string | null;
  endDate?: string | null;
}

function useSubjects() {
  return useQuery({
    queryKey: ['curriculum', 'subjects'],
    queryFn: () => getJson<unknown>('/api/curriculum/subjects', 'Failed to fetch subjects'),
  });
}

function useTopics(subjectCode?: string) {
  return useQuery({
    queryKey: ['curriculum', 'topics', subjectCode || 'all'],
    queryFn: () =>
      getJson<unknown>(
        withQuery('/api/curriculum/topics', 'subjectCode', subjectCode, true),
        'Failed to fetch topics',
      ),
  });
}

/** Marks every unit list and the subject list stale (units count the work made for them). */
export function useInvalidateCurriculum() {
  const queryClient = useQueryClient();
  return () =>
    Promise.all([
      queryClient.invalidateQueries({ queryKey: ['curriculum', 'topics'] }),
      queryClient.invalidateQueries({ queryKey: ['curriculum', 'subjects'] }),
    ]);
}

function useCreateTopic() {
  const invalidate = useInvalidateCurriculum();
  return useMutation({
    mutationFn: (topic: NewTopic) =>
      send<unknown>('/api/curriculum/topics', {
        method: 'POST',
        body: topic,
        csrf: true,
        error: serverFirstTolerant('Failed to create topic'),
      }),
    onSuccess: invalidate,
  });
}

function useUpdateTopic() {
  const invalidate = useInvalidateCurriculum();
  return useMutation({
    mutationFn: (changes: TopicChanges) =>
      send<unknown>('/api/curriculum/topics', {
        method: 'PUT',
        body: changes,
        csrf: true,
        error: serverFirstTolerant('Failed to update topic'),
      }),
    onSuccess: invalidate,
  });
}

/** The curriculum planner's hooks; the caller uses each returned member as a hook of its own. */
export function useCurriculum() {
  return { useSubjects, useTopics, useCreateTopic, useUpdateTopic };
}
