import { describe, expect, it } from 'vitest';
import { lines, summary, visibleSubmissions } from '@/components/community/peer-review-list';
import type { Submission } from '@/hooks/usePeerReview';

const work = (id: string, extra: Partial<Submission>): Submission => ({
  id,
  title: id,
  description: '',
  authorId: 'someone',
  authorName: 'Someone',
  type: 'essay',
  content: '',
  submittedAt: '2026-01-01T00:00:00.000Z',
  status: 'pending',
  reviews: [],
  reviewCount: 0,
  ...extra,
});

describe('peer review list', () => {
  const all = [
    work('own', { authorId: 'me', averageRating: 5, reviewCount: 1 }),
    work('four', { averageRating: 4, reviewCount: 1, status: 'reviewing' }),
    work('unrated', { submittedAt: '2026-02-01T00:00:00.000Z' }),
    work('one', { averageRating: 1, reviewCount: 3, status: 'reviewing' }),
  ];

  it('leaves out the student’s own work and sorts unrated work after the lowest rating', () => {
    expect(visibleSubmissions(all, 'me', 'all', 'rating').map((s) => s.id)).toEqual([
      'four',
      'one',
      'unrated',
    ]);
    expect(visibleSubmissions(all, 'me', 'reviewing', 'reviews').map((s) => s.id)).toEqual([
      'one',
      'four',
    ]);
    expect(visibleSubmissions(all, 'me', 'all', 'newest')[0]?.id).toBe('unrated');
  });

  it('counts every submission, own work included, and averages only rated ones', () => {
    expect(summary(all)).toEqual({ total: 4, pending: 2, reviews: 5, averageText: '3.3' });
    expect(summary([work('a', {})]).averageText).toBe('0.0');
  });

  it('takes each non-blank line as one item', () => {
    expect(lines('Clear\n\n  \nWell argued ')).toEqual(['Clear', 'Well argued']);
  });
});
