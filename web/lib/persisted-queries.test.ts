import { QueryClient } from '@tanstack/react-query';
import { describe, expect, it } from 'vitest';
import {
  keepQueries,
  persistedQueriesKey,
  restoreQueries,
  saveQueries,
} from '@/lib/persisted-queries';
import { claimUserStores, releaseUserStores } from '@/lib/user-stores';

const client = () => new QueryClient({ defaultOptions: { queries: { retry: false } } });

describe('answers kept for offline use', () => {
  it('gives each user back only their own answers, never a failure', async () => {
    const ana = client();
    ana.setQueryData(['flashcard-decks'], [{ id: 'd1', title: 'Ana deck' }]);
    await ana
      .fetchQuery({ queryKey: ['enrollments'], queryFn: () => Promise.reject(new Error('down')) })
      .catch(() => undefined);
    saveQueries(ana, 'ana', localStorage);

    const bor = client();
    expect(restoreQueries(bor, 'bor', localStorage)).toBe(false);
    expect(bor.getQueryData(['flashcard-decks'])).toBeUndefined();

    const anaAgain = client();
    expect(restoreQueries(anaAgain, 'ana', localStorage)).toBe(true);
    expect(anaAgain.getQueryData(['flashcard-decks'])).toEqual([{ id: 'd1', title: 'Ana deck' }]);
    expect(anaAgain.getQueryState(['enrollments'])).toBeUndefined();
  });

  it('is cleared when another user signs in on the browser and at sign-out', () => {
    const ana = client();
    ana.setQueryData(['enrollments'], [1]);
    claimUserStores('ana');
    saveQueries(ana, 'ana', localStorage);
    claimUserStores('ana');
    expect(localStorage.getItem(persistedQueriesKey('ana'))).not.toBeNull();
    claimUserStores('bor');
    expect(localStorage.getItem(persistedQueriesKey('ana'))).toBeNull();

    saveQueries(ana, 'bor', localStorage);
    releaseUserStores();
    expect(localStorage.getItem(persistedQueriesKey('bor'))).toBeNull();
  });

  it('ignores answers kept too long ago and unreadable entries', () => {
    const ana = client();
    ana.setQueryData(['enrollments'], [1]);
    saveQueries(ana, 'ana', localStorage);
    const later = Date.now() + 15 * 24 * 60 * 60 * 1000;
    expect(restoreQueries(client(), 'ana', localStorage, later)).toBe(false);
    localStorage.setItem(persistedQueriesKey('ana'), '{not json');
    expect(restoreQueries(client(), 'ana', localStorage)).toBe(false);
  });

  it('keeps every new answer as it arrives, until stopped', async () => {
    const ana = client();
    const stop = keepQueries(ana, 'ana', localStorage);
    await ana.fetchQuery({ queryKey: ['focus-sessions'], queryFn: async () => ['s1'] });
    await Promise.resolve();
    expect(localStorage.getItem(persistedQueriesKey('ana'))).toContain('s1');
    stop();
    await ana.fetchQuery({ queryKey: ['flashcard-due'], queryFn: async () => ['late'] });
    await Promise.resolve();
    expect(localStorage.getItem(persistedQueriesKey('ana'))).not.toContain('late');
  });
});
