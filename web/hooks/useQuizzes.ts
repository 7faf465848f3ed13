import { useMutation, useQueryClient } from '@tanstack/react-query';
import { send, serverFirst } from '@/hooks/http';
import type { Quiz } from '@/hooks/types';

export interface NewQuiz {
  title: string;
  questions: unknown[];
  courseId: string;
}

export function useCreateQuiz() {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: (quiz: NewQuiz) =>
      send<Quiz>('/api/quizzes', {
        method: 'POST',
        body: quiz,
        csrf: true,
        error: serverFirst('Failed to create quiz'),
      }),
    onSuccess: () => queryClient.invalidateQueries({ queryKey: ['quizzes'] }),
  });
}
