/** The review flow of the flashcard tool: a pure state machine, so the timer and ratings are testable. */
import type { DueDeck } from '@/hooks/useStudyTools';

export const REVIEW_SECONDS = 120;

export interface ReviewState {
  isReviewMode: boolean;
  currentDeck: DueDeck | null;
  currentCardIndex: number;
  showAnswer: boolean;
  timeLeft: number;
}

export type ReviewAction =
  | { type: 'start'; deck: DueDeck }
  | { type: 'flip' }
  /** The server accepted the rating of the shown card. */
  | { type: 'rated' }
  | { type: 'tick' };

export const idleReview: ReviewState = {
  isReviewMode: false,
  currentDeck: null,
  currentCardIndex: 0,
  showAnswer: false,
  timeLeft: REVIEW_SECONDS,
};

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
      };
    case 'flip':
      return state.isReviewMode ? { ...state, showAnswer: !state.showAnswer } : state;
    case 'rated': {
      if (!state.currentDeck) return state;
      const next = state.currentCardIndex + 1;
      if (next >= state.currentDeck.cards.length) return idleReview;
      return { ...state, currentCardIndex: next, showAnswer: false };
    }
    case 'tick':
      if (!state.isReviewMode || state.timeLeft <= 0) return state;
      return state.timeLeft - 1 <= 0 ? idleReview : { ...state, timeLeft: state.timeLeft - 1 };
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

export function difficultyLabel(difficulty: string | null | undefined): string {
  if (difficulty === 'easy') return 'Enostavno';
  if (difficulty === 'hard') return 'Težko';
  return 'Srednje';
}

export const formatSlovenianDate = (iso: string) => new Date(iso).toLocaleDateString('sl-SI');
