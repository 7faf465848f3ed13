import { send, serverFirst, serverFirstTolerant } from '@/hooks/http';
import { useInvalidateCurriculum } from '@/hooks/useCurriculum';
import { useMutation, useQueryClient } from '@tanstack/react-query';

import type { Quiz } from '@/hooks/types';

export interface NewQuiz {
  title: string;
  questions: unknown[];
  courseId: string;
  /** The curriculum unit the quiz is made for. */
  topicId?: string;
}

/** Creates a quiz; one made for a curriculum unit also refreshes the units, whose counts include it. */
export function useCreateQuiz() {
  const queryClient = useQueryClient();
  const invalidateCurriculum = useInvalidateCurriculum();
  return useMutation({
    mutationFn: (quiz: NewQuiz) =>
      send<Quiz>('/api/quizzes', {
        method: 'POST',
        body: quiz,
        csrf: true,
        error: serverFirst('Failed to create quiz'),
      }),
    onSuccess: async (_, quiz) => {
      await queryClient.invalidateQueries({ queryKey: ['quizzes'] });
      if (quiz.topicId) await invalidateCurriculum();
    },
  });
}

export interface QuizGeneration {
  topic: string;
  difficulty: 'easy' | 'medium' | 'hard';
}

/** Asks the AI for a quiz text on a topic; the answer's `content` holds it. */
export function useGenerateQuiz() {
  return useMutation({
    mutationFn: (request: QuizGeneration) =>
      send<Record<string, unknown>>('/api/ai/generate', {
        method: 'POST',
        body: { type: 'quiz', ...request },
        error: serverFirstTolerant('Generation failed'),
      }),
  });
}
