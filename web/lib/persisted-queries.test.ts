import { QueryClient } from '@tanstack/react-query';
import { describe, expect, it } from 'vitest';
import {
  BUILD_ID,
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
  describe('read back', () => {
    const video = {
      id: 'v1',
      title: 'Ulomki',
      type: 'video',
      url: 'https://example.test/v1.mp4',
      isLive: false,
      createdAt: '2025-12-01T10:00:00.000Z',
      teacher: { id: 't1', name: 'Učitelj' },
      materialProgresses: [],
    };
    /** An entry as a page of `build` kept it, with the given answers. */
    function keep(build: string, answers: [unknown[], unknown][]) {
      const ana = client();
      for (const [key, data] of answers) ana.setQueryData(key, data);
      saveQueries(ana, 'ana', localStorage);
      const entry = JSON.parse(localStorage.getItem(persistedQueriesKey('ana')) ?? '{}');
      localStorage.setItem(persistedQueriesKey('ana'), JSON.stringify({ ...entry, build }));
    }
    const kept = () => localStorage.getItem(persistedQueriesKey('ana'));

    it('only by the build that wrote it: another build’s entry is dropped', () => {
      keep('an-older-build', [[['videos', 'all'], [video]]]);
      const ana = client();
      expect(restoreQueries(ana, 'ana', localStorage)).toBe(false);
      expect(ana.getQueryData(['videos', 'all'])).toBeUndefined();
      expect(kept()).toBeNull();
    });

    it.each([
      ['not an array', { videos: 'none' }],
      ['an item without its teacher', [{ ...video, teacher: undefined }]],
      ['a progress that is not a list', [{ ...video, materialProgresses: {} }]],
      ['a title that is not text', [{ ...video, title: 42 }]],
    ])('drops a video list that is %s, keeping the other answers', (_name, bad) => {
      keep(BUILD_ID, [
        [['videos', 'all'], bad],
        [['videos', 'live'], [video]],
        [['flashcard-decks'], [{ id: 'd1' }]],
      ]);
      const ana = client();
      expect(restoreQueries(ana, 'ana', localStorage)).toBe(true);
      expect(ana.getQueryData(['videos', 'all'])).toBeUndefined();
      expect(ana.getQueryData(['videos', 'live'])).toEqual([video]);
      expect(ana.getQueryData(['flashcard-decks'])).toEqual([{ id: 'd1' }]);
      // Gone from the store as well: the next load does not meet it again.
      expect(kept()).not.toContain('"all"');
      expect(kept()).toContain('"live"');
    });

    it.each([
      ['queries that are not a list', { queries: 'x', mutations: [] }],
      ['a query without its key', { queries: [{ queryHash: 'h', state: {} }], mutations: [] }],
    ])('drops an entry with %s', (_name, state) => {
      localStorage.setItem(
        persistedQueriesKey('ana'),
        JSON.stringify({ build: BUILD_ID, savedAt: Date.now(), state }),
      );
      expect(restoreQueries(client(), 'ana', localStorage)).toBe(false);
    });
  });
});
