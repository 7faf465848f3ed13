/** The review flow of the flashcard tool: a pure state machine, so the timer and ratings are testable. */
import type { DueDeck } from '@/hooks/useStudyTools';

export const REVIEW_SECONDS = 120;

export interface ReviewState {
  isReviewMode: boolean;
  currentDeck: DueDeck | null;
  currentCardIndex: number;
  showAnswer: boolean;
  timeLeft: number;
  /** Wall-clock instant (ms) the review started: the time left is read from it, not counted. */
  startedAt: number;
  /** Counts the reviews started, so an answer meant for an earlier review is recognised. */
  run: number;
}

export type ReviewAction =
  | { type: 'start'; deck: DueDeck; now: number }
  | { type: 'flip' }
  /** The server accepted the rating of card `index` of review `run`. */
  | { type: 'rated'; run: number; index: number }
  /** The clock was read: `now` is the wall-clock instant in ms. */
  | { type: 'tick'; now: number };

export const idleReview: ReviewState = {
  isReviewMode: false,
  currentDeck: null,
  currentCardIndex: 0,
  showAnswer: false,
  timeLeft: REVIEW_SECONDS,
  startedAt: 0,
  run: 0,
};

/** Out of review mode; the count of reviews goes on, so late answers stay recognisable. */
const ended = (state: ReviewState): ReviewState => ({ ...idleReview, run: state.run });

/** Whole seconds left at `now`: a tab whose timers the browser slowed still shows the true time. */
export const secondsLeft = (startedAt: number, now: number) =>
  Math.max(0, REVIEW_SECONDS - Math.floor(Math.max(0, now - startedAt) / 1000));

export function reviewReducer(state: ReviewState, action: ReviewAction): ReviewState {
  switch (action.type) {
    case 'start':
      // A copy, so later reloads of the due list leave the running review alone.
      return {
        isReviewMode: true,
        currentDeck: { ...action.deck, cards: [...action.deck.cards] },
        currentCardIndex: 0,
        showAnswer: false,
        timeLeft: REVIEW_SECONDS,
        startedAt: action.now,
        run: state.run + 1,
      };
    case 'flip':
      return state.isReviewMode ? { ...state, showAnswer: !state.showAnswer } : state;
    case 'rated': {
      // A rating that arrives after the review ended, or another started, changes nothing on screen.
      if (!state.currentDeck || action.run !== state.run) return state;
      if (action.index !== state.currentCardIndex) return state;
      const next = state.currentCardIndex + 1;
      if (next >= state.currentDeck.cards.length) return ended(state);
      return { ...state, currentCardIndex: next, showAnswer: false };
    }
    case 'tick': {
      if (!state.isReviewMode) return state;
      const timeLeft = secondsLeft(state.startedAt, action.now);
      if (timeLeft <= 0) return ended(state);
      return timeLeft === state.timeLeft ? state : { ...state, timeLeft };
    }
  }
}

/** "2:00", "1:09", "0:05". */
export function formatTimeLeft(seconds: number): string {
  return `${Math.floor(seconds / 60)}:${String(seconds % 60).padStart(2, '0')}`;
}

export const QUALITY_BUTTONS = [
  { label: 'Pozabil', quality: 0 },
  { label: 'Težko', quality: 1 },
  { label: 'Dobro', quality: 2 },
  { label: 'Enostavno', quality: 3 },
  { label: 'Perfektno', quality: 4 },
] as const;

/** The wait an answer gives, shortest fitting unit: "1 min", "5 h", "3 d", "4 mes.", "1,5 let". */
export function formatInterval(seconds: number): string {
  const minutes = Math.max(1, Math.round(seconds / 60));
  if (minutes < 60) return `${minutes} min`;
  const hours = Math.round(minutes / 60);
  if (hours < 24) return `${hours} h`;
  const days = Math.round(hours / 24);
  if (days < 30) return `${days} d`;
  if (days < 365) return `${Math.round(days / 30)} mes.`;
  return `${(days / 365).toFixed(1).replace('.', ',')} let`;
}

export function difficultyLabel(difficulty: string | null | undefined): string {
  if (difficulty === 'easy') return 'Enostavno';
  if (difficulty === 'hard') return 'Težko';
  return 'Srednje';
}

export const formatSlovenianDate = (iso: string) => new Date(iso).toLocaleDateString('sl-SI');
