import { useQueryClient } from '@tanstack/react-query';
import { Brain, Clock, Layers, Play } from 'lucide-react';
import { useEffect, useReducer, useRef, useState } from 'react';
import { useSession } from '@/components/session-provider';
import { DeckEditor, NewDeckDialog } from '@/components/student/deck-editor';
import {
  difficultyLabel,
  formatInterval,
  formatSlovenianDate,
  formatTimeLeft,
  idleReview,
  QUALITY_BUTTONS,
  reviewReducer,
} from '@/components/student/flashcard-review';
import { Badge } from '@/components/ui/badge';
import { Button } from '@/components/ui/button';
import { Card, CardContent, CardDescription, CardHeader, CardTitle } from '@/components/ui/card';
import { Progress } from '@/components/ui/progress';
import { Spinner } from '@/components/ui/spinner';
import {
  deckCardCount,
  deckCardsQuery,
  type DueDeck,
  type FlashcardDeck,
  useDueFlashcards,
  useFlashcardDecks,
  useSubmitReview,
} from '@/hooks/useStudyTools';
import { OfflineEmpty, waitsForNetwork } from '@/components/student/offline-state';

/** The student's decks, the due-card banner and a two-minute review against the server's schedule. */
export function Flashcards() {
  const { data: session } = useSession();
  if (!session?.user) return null;
  return <FlashcardTool />;
}

function FlashcardTool() {
  const decks = useFlashcardDecks();
  const due = useDueFlashcards();
  const submit = useSubmitReview();
  const queryClient = useQueryClient();
  const [review, dispatch] = useReducer(reviewReducer, idleReview);
  const [loadingDeckId, setLoadingDeckId] = useState<string | null>(null);
  // A review that ends (time up, last card) hands the keyboard back to the tool, not to the page top.
  const tool = useRef<HTMLDivElement>(null);
  const wasReviewing = useRef(false);
  useEffect(() => {
    if (wasReviewing.current && !review.isReviewMode) tool.current?.focus();
    wasReviewing.current = review.isReviewMode;
  }, [review.isReviewMode]);

  // While reviewing, the clock is read about once a second and whenever the tab shows again; the
  // time left comes from the start instant, so a slowed-down background tab still keeps time.
  useEffect(() => {
    if (!review.isReviewMode) return;
    const tick = () => dispatch({ type: 'tick', now: Date.now() });
    const timer = setInterval(tick, 1000);
    document.addEventListener('visibilitychange', tick);
    return () => {
      clearInterval(timer);
      document.removeEventListener('visibilitychange', tick);
    };
  }, [review.isReviewMode, review.run]);

  const totalDue = due.data?.totalDue ?? 0;
  const firstDueDeck = due.data?.decks?.[0];

  // A deck's review shows all its cards (not only the due ones), each with its review record.
  const startDeckReview = async (deck: FlashcardDeck) => {
    setLoadingDeckId(deck.id);
    try {
      const cards = await queryClient.fetchQuery(deckCardsQuery(deck.id));
      if (cards.length === 0) return;
      dispatch({
        type: 'start',
        now: Date.now(),
        deck: {
          deckId: deck.id,
          deckTitle: deck.title,
          subject: deck.subject,
          cards: cards.map((card) => ({ ...card, deckTitle: deck.title, subject: deck.subject })),
        },
      });
    } catch (error) {
      console.error('Failed to load deck cards:', error);
    } finally {
      setLoadingDeckId(null);
    }
  };

  const rate = (quality: number) => {
    const { run, currentCardIndex: index } = review;
    const card = review.currentDeck?.cards[index];
    if (!card) return;
    submit.mutate(
      { reviewId: card.reviewId, quality },
      { onSuccess: () => dispatch({ type: 'rated', run, index }) },
    );
  };

  return (
    <div
      className="space-y-4 outline-none"
      data-testid="flashcards"
      ref={tool}
      tabIndex={-1}
      aria-label="Kartice"
    >
      {totalDue > 0 && firstDueDeck && (
        <DueBanner
          total={totalDue}
          onStart={() => dispatch({ type: 'start', deck: firstDueDeck, now: Date.now() })}
        />
      )}

      {review.isReviewMode && review.currentDeck && (
        <ReviewCard
          deck={review.currentDeck}
          run={review.run}
          index={review.currentCardIndex}
          showAnswer={review.showAnswer}
          timeLeft={review.timeLeft}
          rating={submit.isPending}
          onFlip={() => dispatch({ type: 'flip' })}
          onRate={rate}
        />
      )}

      <div className="flex justify-end">
        <NewDeckDialog />
      </div>

      {waitsForNetwork(decks) ? (
        <OfflineEmpty />
      ) : decks.isLoading ? (
        <div className="flex items-center justify-center gap-2 py-8 text-muted-foreground">
          <Spinner />
          <span>Loading flashcard decks...</span>
        </div>
      ) : !decks.data?.length ? (
        <div className="flex flex-col items-center gap-2 py-8 text-center">
          <Layers aria-hidden="true" className="size-10 text-muted-foreground" />
          <p className="font-medium">Ni še kartic za ponavljanje</p>
          <p className="text-sm text-muted-foreground">
            Naloži gradiva in AI bo samodejno ustvaril kartice za ponavljanje.
          </p>
        </div>
      ) : (
        <div className="grid gap-3 sm:grid-cols-2">
          {decks.data.map((deck) => (
            <Card key={deck.id} className="gap-3 py-4" data-testid="flashcard-deck">
              <CardHeader className="px-4">
                <CardTitle className="text-base">{deck.title}</CardTitle>
                <CardDescription>{deck.subject}</CardDescription>
              </CardHeader>
              <CardContent className="space-y-3 px-4">
                <div className="flex justify-between text-sm">
                  <span className="text-muted-foreground">Kartic:</span>
                  <span className="font-medium" data-testid="deck-card-count">
                    {deckCardCount(deck)}
                  </span>
                </div>
                <div className="flex justify-between text-sm">
                  <span className="text-muted-foreground">Ustvarjeno:</span>
                  <span>{formatSlovenianDate(deck.createdAt)}</span>
                </div>
                <div className="flex gap-2">
                  <Button
                    className="flex-1"
                    size="sm"
                    disabled={deckCardCount(deck) === 0 || loadingDeckId === deck.id}
                    onClick={() => void startDeckReview(deck)}
                  >
                    {loadingDeckId === deck.id ? <Spinner /> : <Play aria-hidden="true" />}
                    Preglej kartice
                  </Button>
                  <DeckEditor deck={deck} />
                </div>
              </CardContent>
            </Card>
          ))}
        </div>
      )}
    </div>
  );
}

function DueBanner({ total, onStart }: { total: number; onStart: () => void }) {
  return (
    <div
      className="flex flex-col gap-3 rounded-lg border border-orange-200 bg-orange-50 p-4 sm:flex-row sm:items-center sm:justify-between dark:border-orange-900 dark:bg-orange-950/40"
      data-testid="due-banner"
    >
      <div className="flex items-start gap-3">
        <Brain aria-hidden="true" className="mt-0.5 size-5 text-orange-600" />
        <div>
          <p className="font-semibold" data-testid="due-count">
            {total} kartic za ponovitev
          </p>
          <p className="text-sm text-muted-foreground">
            Imaš 2 minuti, da jih ponoviš za boljše učenje!
          </p>
        </div>
      </div>
      <Button onClick={onStart}>Začni ponavljanje</Button>
    </div>
  );
}

interface ReviewCardProps {
  deck: DueDeck;
  /** Which review this is: a new one starts on its first card. */
  run: number;
  index: number;
  showAnswer: boolean;
  timeLeft: number;
  rating: boolean;
  onFlip: () => void;
  onRate: (quality: number) => void;
}

function ReviewCard({
  deck,
  run,
  index,
  showAnswer,
  timeLeft,
  rating,
  onFlip,
  onRate,
}: ReviewCardProps) {
  const card = deck.cards[index];
  // The keyboard stays on the review: each new card (the first included) takes the focus, and the
  // rating buttons follow it in the tab order once it is turned.
  const face = useRef<HTMLButtonElement>(null);
  useEffect(() => {
    face.current?.focus();
  }, [run, index]);
  if (!card) return null;
  return (
    <Card className="border-primary/40" data-testid="review-card">
      <CardHeader>
        <div className="flex items-start justify-between gap-3">
          <div>
            <CardTitle>Ponavljanje kartic</CardTitle>
            <CardDescription id="flashcard-review-position" data-testid="review-position">
              {deck.deckTitle} • {index + 1} / {deck.cards.length}
            </CardDescription>
          </div>
          <div className="text-right">
            <p className="text-xs text-muted-foreground">Preostali čas</p>
            <p
              className="flex items-center gap-1 font-mono text-lg font-semibold"
              data-testid="review-time"
            >
              <Clock aria-hidden="true" className="size-4" />
              {formatTimeLeft(timeLeft)}
            </p>
          </div>
        </div>
        <Progress value={(index / deck.cards.length) * 100} aria-label="Napredek ponavljanja" />
      </CardHeader>
      <CardContent className="space-y-4">
        <Badge variant="outline">{difficultyLabel(card.difficulty)}</Badge>
        <button
          type="button"
          ref={face}
          onClick={onFlip}
          aria-describedby="flashcard-review-position"
          className="flex min-h-40 w-full flex-col items-center justify-center gap-3 rounded-lg border-2 border-dashed bg-muted/40 p-6 text-center transition-colors hover:bg-muted"
          data-testid="card-face"
        >
          <span className="text-lg font-medium whitespace-pre-wrap">
            {showAnswer ? card.back : card.front}
          </span>
          <span className="text-xs text-muted-foreground">
            {showAnswer ? 'Klikni za naslednjo kartico' : 'Klikni za odgovor'}
          </span>
        </button>
        {showAnswer && (
          <div className="grid grid-cols-2 gap-2 sm:grid-cols-5">
            {QUALITY_BUTTONS.map(({ label, quality }) => {
              const wait = card.nextIntervals?.[quality];
              const interval = wait === undefined ? null : formatInterval(wait);
              return (
                <Button
                  key={quality}
                  variant={quality === 0 ? 'destructive' : 'outline'}
                  disabled={rating}
                  onClick={() => onRate(quality)}
                  className="h-auto flex-col gap-0 py-2"
                  aria-label={interval ? `${label} (${interval})` : undefined}
                >
                  {label}
                  {interval && (
                    <span className="text-xs font-normal opacity-75" data-testid="next-interval">
                      {interval}
                    </span>
                  )}
                </Button>
              );
            })}
          </div>
        )}
      </CardContent>
    </Card>
  );
}
