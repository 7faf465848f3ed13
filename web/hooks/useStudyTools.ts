/** Hooks of the student's study tools: flashcards, focus sessions, practice and assigned tests. */
import { useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import {
  GENERATE_TIMEOUT_MS,
  generationError,
  type PracticeTest,
  type TestResult,
  type TestSummary,
} from '@/components/student/practice-test';
import { useSession } from '@/components/session-provider';
import { fixed, getJson, send, serverFirstTolerant } from '@/hooks/http';
import { sendStudyAction } from '@/hooks/useOfflineQueue';
import { useInvalidateStudyRecord } from '@/hooks/useProgressViews';

export type CardDifficulty = 'easy' | 'medium' | 'hard';

export interface FlashcardDeck {
  id: string;
  title: string;
  subject: string;
  createdAt: string;
  cardCount?: number;
  _count?: { flashcards: number };
}

export interface Flashcard {
  id: string;
  deckId: string;
  front: string;
  back: string;
  difficulty: string;
  reviewId: string;
  nextReview?: string;
  memory?: CardMemory;
  nextIntervals?: number[];
}

/** What the schedule knows of a card's memory: stability in days, difficulty 1-10, recall odds now. */
export interface CardMemory {
  state: 'new' | 'learning' | 'review' | 'relearning';
  stability: number | null;
  difficulty: number | null;
  retrievability: number | null;
  due: string;
  lapses: number;
  reps: number;
}

export interface DueCard {
  id: string;
  front: string;
  back: string;
  difficulty: string;
  reviewId: string;
  deckTitle: string;
  subject: string;
  /** Seconds until the card would be due again after each answer, in the order of the answers. */
  nextIntervals?: number[];
}

export interface DueDeck {
  deckId: string;
  deckTitle: string;
  subject: string;
  cards: DueCard[];
}

export interface DueCardsResponse {
  totalDue: number;
  decks: DueDeck[];
}

export interface FocusSessionRow {
  id: string;
  duration: number;
  musicType: string;
  pomodoroCycles: number;
  completedAt?: string | null;
}

export interface FocusSessionInput {
  id: string;
  duration: number;
  musicType: string;
  pomodoroCycles: number;
}

export interface AssignedTest {
  id: string;
  test: { id?: string; subject: string; topic: string; grade: number | string };
}

export const deckCardCount = (deck: FlashcardDeck) =>
  deck._count?.flashcards ?? deck.cardCount ?? 0;

export function useFlashcardDecks(enabled = true) {
  return useQuery({
    queryKey: ['flashcard-decks'],
    queryFn: () => getJson<FlashcardDeck[]>('/api/flashcards/decks', 'Failed to fetch decks'),
    enabled,
  });
}

/** The due cards over all decks, asked for again every minute while shown. */
export function useDueFlashcards(enabled = true) {
  return useQuery({
    queryKey: ['flashcard-due'],
    queryFn: () =>
      getJson<DueCardsResponse>('/api/flashcards/review', 'Failed to fetch due flashcards'),
    refetchInterval: 60_000,
    enabled,
  });
}

/** A deck's cards: one key and one request for the editor's list and a deck's review alike. */
export const deckCardsQuery = (deckId: string) => ({
  queryKey: ['flashcard-cards', deckId],
  queryFn: () =>
    getJson<Flashcard[]>(
      `/api/flashcards/decks/${encodeURIComponent(deckId)}/cards`,
      'Failed to fetch flashcards',
    ),
});

export function useDeckCards(deckId: string | null) {
  return useQuery({ ...deckCardsQuery(deckId ?? ''), enabled: !!deckId });
}

/** Everything a change of decks or cards makes stale. */
function useInvalidateFlashcards() {
  const queryClient = useQueryClient();
  return () =>
    Promise.all([
      queryClient.invalidateQueries({ queryKey: ['flashcard-decks'] }),
      queryClient.invalidateQueries({ queryKey: ['flashcard-due'] }),
      queryClient.invalidateQueries({ queryKey: ['flashcard-cards'] }),
      queryClient.invalidateQueries({ queryKey: ['flashcard-forecast'] }),
    ]);
}

export function useCreateDeck() {
  const invalidate = useInvalidateFlashcards();
  return useMutation({
    mutationFn: (deck: { title: string; subject?: string }) =>
      send<FlashcardDeck>('/api/flashcards/decks', {
        method: 'POST',
        body: deck,
        error: serverFirstTolerant('Failed to create deck'),
      }),
    onSuccess: invalidate,
  });
}

export function useDeleteDeck() {
  const invalidate = useInvalidateFlashcards();
  return useMutation({
    mutationFn: (deckId: string) =>
      send<unknown>(`/api/flashcards/decks/${encodeURIComponent(deckId)}`, {
        method: 'DELETE',
        error: serverFirstTolerant('Failed to delete deck'),
      }),
    onSuccess: invalidate,
  });
}

export interface CardInput {
  front: string;
  back: string;
  difficulty: CardDifficulty;
}

/** How a deck schedules its cards, and how far the learner's own parameters have been fitted. */
export interface DeckSettings {
  deckId: string;
  scheduler: 'fsrs' | 'sm2';
  desiredRetention: number;
  maximumInterval: number;
  exactIntervals: boolean;
  learningSteps: number[];
  relearningSteps: number[];
  /** Cards shown for the first time per day; 0 for no limit. */
  newCardsPerDay: number;
  optimisation: { reviews: number; lossBefore: number; lossAfter: number; fittedAt: string } | null;
}

export type DeckSettingsInput = Partial<Omit<DeckSettings, 'deckId' | 'optimisation'>>;

const deckSettingsKey = (deckId: string) => ['flashcard-deck-settings', deckId];

export function useDeckSettings(deckId: string) {
  return useQuery({
    queryKey: deckSettingsKey(deckId),
    queryFn: () =>
      getJson<DeckSettings>(
        `/api/flashcards/decks/${encodeURIComponent(deckId)}/settings`,
        'Failed to fetch deck settings',
      ),
  });
}

export function useUpdateDeckSettings(deckId: string) {
  const queryClient = useQueryClient();
  const invalidate = useInvalidateFlashcards();
  return useMutation({
    mutationFn: (settings: DeckSettingsInput) =>
      send<DeckSettings>(`/api/flashcards/decks/${encodeURIComponent(deckId)}/settings`, {
        method: 'PUT',
        body: settings,
        error: serverFirstTolerant('Failed to save deck settings'),
      }),
    onSuccess: (saved) => {
      queryClient.setQueryData(deckSettingsKey(deckId), saved);
      // The due times and the intervals shown on the answers follow the settings.
      return invalidate();
    },
  });
}

export interface DeckForecast {
  deckId: string;
  days: { date: string; due: number }[];
}

export function useDeckForecast(deckId: string) {
  return useQuery({
    queryKey: ['flashcard-forecast', deckId],
    queryFn: () =>
      getJson<DeckForecast>(
        `/api/flashcards/decks/${encodeURIComponent(deckId)}/forecast`,
        'Failed to fetch the review forecast',
      ),
  });
}

export function useImportCards(deckId: string) {
  const invalidate = useInvalidateFlashcards();
  return useMutation({
    mutationFn: (csv: string) =>
      send<{ imported: number }>(`/api/flashcards/decks/${encodeURIComponent(deckId)}/import`, {
        method: 'POST',
        body: { csv },
        error: serverFirstTolerant('Failed to import flashcards'),
      }),
    onSuccess: invalidate,
  });
}

export const deckExportUrl = (deckId: string) =>
  `/api/flashcards/decks/${encodeURIComponent(deckId)}/export`;
export const REVIEW_LOG_URL = '/api/flashcards/review-log';

export function useCreateCard(deckId: string) {
  const invalidate = useInvalidateFlashcards();
  return useMutation({
    mutationFn: (card: CardInput) =>
      send<Flashcard>(`/api/flashcards/decks/${encodeURIComponent(deckId)}/cards`, {
        method: 'POST',
        body: card,
        error: serverFirstTolerant('Failed to create flashcard'),
      }),
    onSuccess: invalidate,
  });
}

export function useUpdateCard() {
  const invalidate = useInvalidateFlashcards();
  return useMutation({
    mutationFn: ({ id, ...card }: CardInput & { id: string }) =>
      send<Flashcard>(`/api/flashcards/cards/${encodeURIComponent(id)}`, {
        method: 'PUT',
        body: card,
        error: serverFirstTolerant('Failed to update flashcard'),
      }),
    onSuccess: invalidate,
  });
}

export function useDeleteCard() {
  const invalidate = useInvalidateFlashcards();
  return useMutation({
    mutationFn: (cardId: string) =>
      send<unknown>(`/api/flashcards/cards/${encodeURIComponent(cardId)}`, {
        method: 'DELETE',
        error: serverFirstTolerant('Failed to delete flashcard'),
      }),
    onSuccess: invalidate,
  });
}

/**
 * Rates one card; the due list goes stale on success so the server's schedule is read again.
 * Offline the rating is queued and sent when the network returns.
 */
export function useSubmitReview() {
  const queryClient = useQueryClient();
  const invalidateRecord = useInvalidateStudyRecord();
  const userId = useSession().data?.user.id;
  return useMutation({
    networkMode: 'always',
    mutationFn: (rating: { reviewId: string; quality: number }) =>
      sendStudyAction(
        userId,
        '/api/flashcards/review/submit',
        rating,
        fixed('Failed to submit review'),
      ),
    onSuccess: () =>
      Promise.all([
        queryClient.invalidateQueries({ queryKey: ['flashcard-due'] }),
        queryClient.invalidateQueries({ queryKey: ['flashcard-cards'] }),
        invalidateRecord(),
      ]),
  });
}

export function useFocusSessions(enabled = true) {
  return useQuery({
    queryKey: ['focus-sessions'],
    queryFn: () =>
      getJson<FocusSessionRow[]>('/api/focus/sessions', 'Failed to fetch focus sessions'),
    enabled,
  });
}

/** Saves a finished session (queued offline, sent when the network returns). */
export function useSaveFocusSession() {
  const userId = useSession().data?.user.id;
  return useMutation({
    networkMode: 'always',
    mutationFn: (session: FocusSessionInput) =>
      sendStudyAction(
        userId,
        '/api/focus/sessions',
        session,
        fixed('Failed to save focus session'),
      ),
  });
}

export function useFocusMusic() {
  return useMutation({
    mutationFn: (request: { type: string; heartRate?: number; duration: number }) =>
      send<{ musicUrl: string }>('/api/focus/music', {
        method: 'POST',
        body: request,
        error: fixed('Failed to fetch focus music'),
      }),
  });
}

export function useAssignedTests() {
  return useQuery({
    queryKey: ['assigned-tests'],
    queryFn: () =>
      getJson<AssignedTest[]>('/api/students/assigned-tests', 'Failed to fetch assigned tests'),
  });
}

export function useDeleteAssignedTest() {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: (assignmentId: string) =>
      send<unknown>('/api/students/assigned-tests', {
        method: 'DELETE',
        body: { assignmentId },
        error: fixed('Failed to delete assigned test'),
      }),
    onSuccess: () => queryClient.invalidateQueries({ queryKey: ['assigned-tests'] }),
    onError: (error) => console.error('Failed to delete assigned test', error),
  });
}

/** The student's own practice tests with their latest results. */
export function usePracticeTests() {
  return useQuery({
    queryKey: ['user-fake-tests'],
    queryFn: () => getJson<TestSummary[]>('/api/students/fake-tests', 'Failed to fetch tests'),
  });
}

/** Generates a test; a generation that takes longer than the limit is given up. */
export function useGeneratePracticeTest() {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: async (form: {
      subject: string;
      topic: string;
      grade: string;
      difficulty: string;
    }) => {
      const controller = new AbortController();
      const timer = setTimeout(() => controller.abort(), GENERATE_TIMEOUT_MS);
      try {
        const response = await fetch('/api/students/fake-tests/generate', {
          method: 'POST',
          headers: { 'Content-Type': 'application/json' },
          body: JSON.stringify(form),
          credentials: 'include',
          signal: controller.signal,
        });
        if (!response.ok) throw new Error(await generationError(response));
        return (await response.json()) as PracticeTest;
      } catch (error) {
        if (controller.signal.aborted) throw new Error('Generation timed out. Try again later.');
        throw error;
      } finally {
        clearTimeout(timer);
      }
    },
    onSuccess: () =>
      Promise.all([
        queryClient.invalidateQueries({ queryKey: ['user-fake-tests'] }),
        queryClient.invalidateQueries({ queryKey: ['assigned-tests'] }),
      ]),
  });
}

export function useLoadPracticeTest() {
  return useMutation({
    mutationFn: (id: string) =>
      getJson<PracticeTest>(
        `/api/students/fake-tests/${encodeURIComponent(id)}`,
        'Failed to load test',
      ),
  });
}

/** Grades the answers; the test list and every view of the study record go stale. */
export function useSubmitPracticeTest() {
  const queryClient = useQueryClient();
  const invalidateRecord = useInvalidateStudyRecord();
  return useMutation({
    mutationFn: async (submission: { testId: string; answers: Record<string, string> }) => {
      const { result } = await send<{ result: TestResult }>('/api/students/fake-tests/submit', {
        method: 'POST',
        body: submission,
        error: fixed('Failed to submit test'),
      });
      return result;
    },
    onSuccess: () =>
      Promise.all([
        queryClient.invalidateQueries({ queryKey: ['user-fake-tests'] }),
        invalidateRecord(),
      ]),
  });
}
