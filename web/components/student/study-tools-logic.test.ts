import { describe, expect, it, vi } from 'vitest';
import {
  difficultyLabel,
  formatTimeLeft,
  idleReview,
  reviewReducer,
  type ReviewState,
} from '@/components/student/flashcard-review';
import {
  drawHeartRate,
  type FocusPhase,
  formatPhaseTime,
  sessionMinutes,
  tickPhase,
} from '@/components/student/focus-timer';
import { formatFileSize, sampleCacheItems, totalSize } from '@/components/student/offline-cache';
import {
  canGenerate,
  canSubmit,
  GRADE_LEVELS,
  parseQuestions,
  scorePercent,
} from '@/components/student/practice-test';
import type { DueDeck } from '@/hooks/useStudyTools';

const deckOf = (count: number): DueDeck => ({
  deckId: 'd1',
  deckTitle: 'Biologija',
  subject: 'Naravoslovje',
  cards: Array.from({ length: count }, (_, i) => ({
    id: `c${i}`,
    front: `F${i}`,
    back: `B${i}`,
    difficulty: 'medium',
    reviewId: `r${i}`,
    deckTitle: 'Biologija',
    subject: 'Naravoslovje',
  })),
});

const run = (state: ReviewState, ...actions: Parameters<typeof reviewReducer>[1][]) =>
  actions.reduce(reviewReducer, state);
const T0 = 1_700_000_000_000;
const startOf = (count: number, state = idleReview) =>
  reviewReducer(state, { type: 'start', deck: deckOf(count), now: T0 });
/** The server's acceptance of the shown card's rating. */
const rated = (state: ReviewState) =>
  reviewReducer(state, { type: 'rated', run: state.run, index: state.currentCardIndex });
const isIdle = (state: ReviewState) =>
  !state.isReviewMode && state.currentDeck === null && state.timeLeft === 120;

describe('flashcard review flow', () => {
  it('walks a deck of four with the bar at 0, 25, 50 and 75 % and ends after the last rating', () => {
    let state = startOf(4);
    const bars: number[] = [];
    for (let i = 0; i < 4; i += 1) {
      bars.push((state.currentCardIndex / (state.currentDeck?.cards.length ?? 1)) * 100);
      state = rated(run(state, { type: 'flip' }));
      if (i < 3) expect(state.showAnswer).toBe(false);
    }
    expect(bars).toEqual([0, 25, 50, 75]);
    expect(isIdle(state)).toBe(true);
  });

  it('ends a one-card review at once after its rating', () => {
    const state = startOf(1);
    expect(state.currentCardIndex).toBe(0);
    expect(isIdle(rated(state))).toBe(true);
  });

  it('turns the face over and back without moving on', () => {
    const twice = run(startOf(2), { type: 'flip' }, { type: 'flip' });
    expect(twice.showAnswer).toBe(false);
    expect(twice.currentCardIndex).toBe(0);
  });

  it('reads the time left from the wall clock, however seldom the clock is read', () => {
    const state = run(startOf(3), { type: 'flip' });
    // A background tab may read the clock once a minute or less: the time left is still right.
    expect(formatTimeLeft(run(state, { type: 'tick', now: T0 + 60_000 }).timeLeft)).toBe('1:00');
    expect(formatTimeLeft(run(state, { type: 'tick', now: T0 + 119_400 }).timeLeft)).toBe('0:01');
    // One late reading past the end closes the review, even mid-card.
    expect(isIdle(run(state, { type: 'tick', now: T0 + 600_000 }))).toBe(true);
  });

  it('drops a rating that arrives after the review changed', () => {
    const first = startOf(3);
    const late = { type: 'rated', run: first.run, index: 0 } as const;
    // The review ran out and a new one started before the answer came.
    const second = startOf(3, run(first, { type: 'tick', now: T0 + 120_000 }));
    expect(run(second, late).currentCardIndex).toBe(0);
    // A second answer for the same card (a double click) moves on once only.
    const once = rated(first);
    expect(run(once, late).currentCardIndex).toBe(1);
  });

  it('keeps its own copy of the deck', () => {
    const deck = deckOf(2);
    const state = reviewReducer(idleReview, { type: 'start', deck, now: T0 });
    deck.cards.pop();
    expect(state.currentDeck?.cards).toHaveLength(2);
  });

  it.each([
    [120, '2:00'],
    [69, '1:09'],
    [5, '0:05'],
  ])('shows %i seconds as %s', (seconds, text) => expect(formatTimeLeft(seconds)).toBe(text));

  it.each([
    ['easy', 'Enostavno'],
    ['hard', 'Težko'],
    ['medium', 'Srednje'],
    ['', 'Srednje'],
    ['odd', 'Srednje'],
  ])('labels difficulty %j as %s', (difficulty, label) =>
    expect(difficultyLabel(difficulty)).toBe(label),
  );
});

describe('focus timer phases', () => {
  const runFor = (phase: FocusPhase, seconds: number, duration: number, cycles: number) => {
    const changes: string[] = [];
    for (let i = 0; i < seconds; i += 1) {
      const step = tickPhase(phase, duration, cycles);
      phase = step.phase;
      if (step.change !== 'none') changes.push(step.change);
    }
    return { phase, changes };
  };
  const first: FocusPhase = { isBreak: false, currentTime: 0, pomodoroCycle: 1 };

  it('ends one cycle of 15 minutes after 900 seconds without a break', () => {
    expect(runFor(first, 899, 15, 1).changes).toEqual([]);
    expect(runFor(first, 900, 15, 1).changes).toEqual(['end']);
  });

  it('runs two 25-minute cycles with a five-minute break between them', () => {
    const afterWork = runFor(first, 1500, 25, 2);
    expect(afterWork.changes).toEqual(['break']);
    expect(afterWork.phase).toMatchObject({ isBreak: true, pomodoroCycle: 1 });
    expect(formatPhaseTime(afterWork.phase, 25)).toBe('05:00');
    const afterBreak = runFor(afterWork.phase, 300, 25, 2);
    expect(afterBreak.changes).toEqual(['work']);
    expect(afterBreak.phase).toMatchObject({ isBreak: false, pomodoroCycle: 2, currentTime: 0 });
    expect(formatPhaseTime(afterBreak.phase, 25)).toBe('25:00');
    expect(runFor(afterBreak.phase, 1500, 25, 2).changes).toEqual(['end']);
  });

  it('runs the default four cycles in 115 minutes', () => {
    const { changes } = runFor(first, 115 * 60, 25, 4);
    expect(changes).toEqual(['break', 'work', 'break', 'work', 'break', 'work', 'end']);
  });

  it('saves whole minutes rounded down', () => {
    expect(sessionMinutes(0, 59_000)).toBe(0);
    expect(sessionMinutes(0, 15 * 60_000)).toBe(15);
  });

  it('draws a new pulse half of the time and keeps the held one otherwise', () => {
    const values = [0.2, 0.999];
    expect(drawHeartRate(null, () => values.shift() ?? 0)).toBe(99);
    expect(drawHeartRate(72, () => 0.7)).toBe(72);
    expect(drawHeartRate(null, () => 0.7)).toBeNull();
  });
});

describe('practice tests', () => {
  it('reads questions from a list or JSON text; unreadable text is no questions', () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const list = [{ id: 'q1', type: 'short-answer', question: 'Primer vprašanja' }];
    expect(parseQuestions(list)).toBe(list);
    expect(parseQuestions(JSON.stringify(list))).toEqual(list);
    expect(parseQuestions('{not json')).toEqual([]);
    expect(parseQuestions('{"a":1}')).toEqual([]);
  });

  it('needs a subject and topic that are not blank and a grade', () => {
    expect(canGenerate({ subject: '   ', topic: 'Algebra', grade: '7' })).toBe(false);
    expect(canGenerate({ subject: 'Math', topic: 'Algebra', grade: '' })).toBe(false);
    expect(canGenerate({ subject: 'Math', topic: 'Algebra', grade: '7' })).toBe(true);
  });

  it('allows submitting once every question has an entry, even an erased one', () => {
    expect(canSubmit({ q1: 'a', q2: 'b' }, 3)).toBe(false);
    expect(canSubmit({ q1: 'a', q2: '', q3: 'c' }, 3)).toBe(true);
    expect(canSubmit({}, 0)).toBe(true);
  });

  it('rounds the score to a whole per cent', () => {
    expect(scorePercent(7, 9)).toBe(78);
    expect(scorePercent(0, 0)).toBe(0);
  });

  it('labels twelve grade levels', () => {
    expect(GRADE_LEVELS.map((g) => g.label).slice(0, 4)).toEqual([
      '1st Grade',
      '2nd Grade',
      '3rd Grade',
      '4th Grade',
    ]);
    expect(GRADE_LEVELS.at(-1)).toEqual({ value: '12', label: '12th Grade' });
  });
});

describe('offline cache sizes', () => {
  it.each([
    [0, '0 B'],
    [1023, '1023 B'],
    [1024, '1 KB'],
    [1536, '1.5 KB'],
    [245760, '240 KB'],
    [156780, '153.1 KB'],
    [5 * 1024 ** 3, '5 GB'],
  ])('%i bytes show as %s', (bytes, text) => expect(formatFileSize(bytes)).toBe(text));

  it('lists seven sample items of 976.7 KB together', () => {
    const items = sampleCacheItems(0);
    expect(items).toHaveLength(7);
    expect(totalSize(items)).toBe(1_000_179);
    expect(formatFileSize(totalSize(items))).toBe('976.7 KB');
  });
});
