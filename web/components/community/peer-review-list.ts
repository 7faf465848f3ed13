/** What the peer-review list shows: filtering, sorting and the summary figures. */
import type { Submission, SubmissionStatus } from '@/hooks/usePeerReview';

export type StatusFilter = 'all' | SubmissionStatus;
export type SortOrder = 'newest' | 'oldest' | 'rating' | 'reviews';

/** The rows for the student: the chosen status, never their own work, in the chosen order. */
export function visibleSubmissions(
  submissions: Submission[],
  userId: string,
  filter: StatusFilter,
  sort: SortOrder,
): Submission[] {
  const rows = submissions.filter(
    (s) => (filter === 'all' || s.status === filter) && s.authorId !== userId,
  );
  const time = (s: Submission) => new Date(s.submittedAt).getTime();
  const compare: Record<SortOrder, (a: Submission, b: Submission) => number> = {
    newest: (a, b) => time(b) - time(a),
    oldest: (a, b) => time(a) - time(b),
    rating: (a, b) => (b.averageRating ?? 0) - (a.averageRating ?? 0),
    reviews: (a, b) => b.reviewCount - a.reviewCount,
  };
  return [...rows].sort(compare[sort]);
}

/** Figures over all the work, the student's own included. */
export function summary(submissions: Submission[]) {
  const rated = submissions.filter((s) => s.averageRating !== undefined);
  const average = rated.length
    ? rated.reduce((sum, s) => sum + (s.averageRating ?? 0), 0) / rated.length
    : 0;
  return {
    total: submissions.length,
    pending: submissions.filter((s) => s.status === 'pending').length,
    reviews: submissions.reduce((sum, s) => sum + s.reviewCount, 0),
    averageText: average.toFixed(1),
  };
}

/** Each non-blank line of a list field is one item. */
export function lines(text: string): string[] {
  return text
    .split('\n')
    .map((line) => line.trim())
    .filter(Boolean);
}
