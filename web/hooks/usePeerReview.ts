/** Hooks of peer review: the shared work with its reviews, and sharing a piece of work. */
import { useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import { getAllPages, send, serverFirstTolerant } from '@/hooks/http';

export type SubmissionType = 'assignment' | 'project' | 'quiz' | 'essay';
export type SubmissionStatus = 'pending' | 'reviewing' | 'completed';

export interface Review {
  id: string;
  /** Missing when the review is anonymous and someone else wrote it. */
  reviewerId: string | null;
  reviewerName: string;
  submissionId: string;
  rating: number;
  comments: string;
  strengths: string[];
  improvements: string[];
  isAnonymous: boolean;
  createdAt: string;
  helpful: number;
}

export interface Submission {
  id: string;
  title: string;
  description: string;
  authorId: string;
  authorName: string;
  type: SubmissionType;
  content: string;
  attachments?: string[];
  submittedAt: string;
  dueDate?: string;
  status: SubmissionStatus;
  reviews: Review[];
  averageRating?: number;
  reviewCount: number;
}

export const PEER_SUBMISSIONS_KEY = ['peer-review-submissions'] as const;

export function usePeerSubmissions() {
  return useQuery({
    queryKey: PEER_SUBMISSIONS_KEY,
    queryFn: () =>
      getAllPages<Submission, { submissions?: Submission[] }>(
        '/api/peer-review/submissions',
        'Failed to load submissions',
        (answer) => answer.submissions ?? [],
      ),
  });
}

export interface NewSubmission {
  title: string;
  description: string;
  type: SubmissionType;
  content: string;
}

export function useShareWork() {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: (work: NewSubmission) =>
      send<{ submission: Submission }>('/api/peer-review/submissions', {
        method: 'POST',
        body: work,
        error: serverFirstTolerant('Failed to share work'),
      }),
    onSuccess: () => queryClient.invalidateQueries({ queryKey: PEER_SUBMISSIONS_KEY }),
  });
}
