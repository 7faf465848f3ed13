import { act, fireEvent, screen, within } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { formatInterval } from '@/components/student/flashcard-review';
import { Flashcards } from '@/components/student/flashcards';
import { json, mockFetch } from '@/test/fetch-mock';
import { renderPage } from '@/test/render';

const SESSION = {
  user: { id: 'u1', email: 'ana@example.com', name: 'Ana', image: null, role: 'STUDENT' },
  expires: '2030-01-01T00:00:00.000Z',
};

const card = (n: number, difficulty = 'medium') => ({
  id: `c${n}`,
  front: `Vprašanje ${n}`,
  back: `Odgovor ${n}`,
  difficulty,
  reviewId: `r${n}`,
  deckTitle: 'Biologija',
  subject: 'Naravoslovje',
});

const due = (count: number, nextIntervals?: number[]) => ({
  totalDue: count,
  decks: [
    {
      deckId: 'd1',
      deckTitle: 'Biologija',
      subject: 'Naravoslovje',
      cards: Array.from({ length: count }, (_, i) => ({
        ...card(i + 1, i === 0 ? 'hard' : 'x'),
        nextIntervals,
      })),
    },
  ],
});

function setup({
  rating = () => json({ id: 'r1' }),
  nextIntervals,
}: { rating?: () => Response; nextIntervals?: number[] } = {}) {
  let dueCount = 2;
  const server = mockFetch({
    'GET /api/auth/session': () => json(SESSION),
    'GET /api/flashcards/decks': () =>
      json([
        {
          id: 'd1',
          title: 'Biologija',
          subject: 'Naravoslovje',
          createdAt: '2025-12-14T10:00:00.000Z',
          _count: { flashcards: 2 },
          cardCount: 2,
        },
      ]),
    'GET /api/flashcards/review': () => json(due(dueCount, nextIntervals)),
    'POST /api/flashcards/review/submit': () => {
      const answer = rating();
      if (answer.ok) dueCount -= 1;
      return answer;
    },
  });
  renderPage(<Flashcards />);
  return server;
}

const bodies = (requests: ReturnType<typeof mockFetch>['requests']) =>
  requests
    .filter((r) => r.url === '/api/flashcards/review/submit')
    .map((r) => JSON.parse(String(r.body)));

describe('Flashcards', () => {
  it('reviews the first due deck: turn, rate, next card, and the due count is read again', async () => {
    const { requests } = setup();
    expect(await screen.findByText('2 kartic za ponovitev')).toBeInTheDocument();
    expect(screen.getByText('Kartic:').nextSibling).toHaveTextContent('2');
    fireEvent.click(screen.getByRole('button', { name: 'Začni ponavljanje' }));

    const review = screen.getByTestId('review-card');
    expect(within(review).getByText('Biologija • 1 / 2')).toBeInTheDocument();
    expect(within(review).getByText('2:00')).toBeInTheDocument();
    expect(within(review).getByText('Težko')).toBeInTheDocument();
    expect(within(review).getByText('Klikni za odgovor')).toBeInTheDocument();
    expect(within(review).queryByRole('button', { name: 'Dobro' })).toBeNull();

    fireEvent.click(screen.getByTestId('card-face'));
    expect(within(review).getByText('Odgovor 1')).toBeInTheDocument();
    fireEvent.click(within(review).getByRole('button', { name: 'Dobro' }));

    expect(await within(review).findByText('Biologija • 2 / 2')).toBeInTheDocument();
    expect(within(review).getByText('Srednje')).toBeInTheDocument();
    expect(await screen.findByText('1 kartic za ponovitev')).toBeInTheDocument();
    fireEvent.click(screen.getByTestId('card-face'));
    fireEvent.click(within(review).getByRole('button', { name: 'Pozabil' }));

    await vi.waitFor(() => expect(screen.queryByTestId('review-card')).toBeNull());
    expect(bodies(requests)).toEqual([
      { reviewId: 'r1', quality: 2 },
      { reviewId: 'r2', quality: 0 },
    ]);
    await vi.waitFor(() => expect(screen.queryByTestId('due-banner')).toBeNull());
  });

  it('keeps the keyboard on the review: each card takes the focus, its ratings one Tab away', async () => {
    setup();
    const start = await screen.findByRole('button', { name: 'Začni ponavljanje' });
    start.focus();
    fireEvent.click(start);
    const face = () => screen.getByTestId('card-face');
    expect(face()).toHaveFocus();
    expect(face()).toHaveAccessibleDescription('Biologija • 1 / 2');

    fireEvent.click(face());
    expect(face()).toHaveFocus();
    // The first rating is the next stop after the card in the tab order.
    const ratings = within(screen.getByTestId('review-card')).getAllByRole('button');
    expect(ratings.indexOf(face())).toBe(ratings.length - 6);
    ratings.at(-5)?.focus();
    fireEvent.click(screen.getByRole('button', { name: /^Dobro/ }));
    await screen.findByText('Biologija • 2 / 2');
    expect(face()).toHaveFocus();

    fireEvent.click(face());
    fireEvent.click(screen.getByRole('button', { name: /^Pozabil/ }));
    await vi.waitFor(() => expect(screen.queryByTestId('review-card')).toBeNull());
    expect(screen.getByTestId('flashcards')).toHaveFocus();
  });

  it('shows on each answer how long until the card comes back', async () => {
    setup({ nextIntervals: [60, 330, 600, 8 * 86400, 8 * 86400] });
    fireEvent.click(await screen.findByRole('button', { name: 'Začni ponavljanje' }));
    fireEvent.click(screen.getByTestId('card-face'));
    expect(screen.getAllByTestId('next-interval').map((e) => e.textContent)).toEqual([
      '1 min',
      '6 min',
      '10 min',
      '8 d',
      '8 d',
    ]);
    expect(screen.getByRole('button', { name: 'Dobro (10 min)' })).toBeInTheDocument();
    const cases: [number, string][] = [
      [0, '1 min'],
      [59 * 60, '59 min'],
      [3 * 3600, '3 h'],
      [29 * 86400, '29 d'],
      [100 * 86400, '3 mes.'],
      [548 * 86400, '1,5 let'],
    ];
    for (const [seconds, text] of cases) expect(formatInterval(seconds)).toBe(text);
  });

  it('keeps the card with its answer shown when a rating fails', async () => {
    setup({ rating: () => json({ error: 'x' }, 500) });
    fireEvent.click(await screen.findByRole('button', { name: 'Začni ponavljanje' }));
    fireEvent.click(screen.getByTestId('card-face'));
    fireEvent.click(screen.getByRole('button', { name: 'Enostavno' }));
    await vi.waitFor(() => expect(screen.getByRole('button', { name: 'Enostavno' })).toBeEnabled());
    expect(screen.getByText('Biologija • 1 / 2')).toBeInTheDocument();
    expect(screen.getByText('Odgovor 1')).toBeInTheDocument();
  });

  it('counts the two minutes down and closes the review at 0', async () => {
    vi.useFakeTimers();
    setup();
    // Let the session and the due list arrive.
    for (let i = 0; i < 5; i += 1) await act(() => vi.advanceTimersByTimeAsync(10));
    fireEvent.click(screen.getByRole('button', { name: 'Začni ponavljanje' }));
    // One second at a time: each tick is scheduled after the render of the previous one.
    const seconds = async (count: number) => {
      for (let i = 0; i < count; i += 1) await act(() => vi.advanceTimersByTimeAsync(1_000));
    };
    await seconds(60);
    expect(screen.getByText('1:00')).toBeInTheDocument();
    await seconds(59);
    expect(screen.getByText('0:01')).toBeInTheDocument();
    await seconds(1);
    expect(screen.queryByTestId('review-card')).toBeNull();
  });

  it('keeps wall-clock time when the browser runs its ticks late (a background tab)', async () => {
    vi.useFakeTimers();
    setup();
    for (let i = 0; i < 5; i += 1) await act(() => vi.advanceTimersByTimeAsync(10));
    fireEvent.click(screen.getByRole('button', { name: 'Začni ponavljanje' }));
    // Ninety seconds pass while no tick runs; the next one shows the true time left.
    vi.setSystemTime(Date.now() + 90_000);
    await act(() => vi.advanceTimersByTimeAsync(1_000));
    expect(screen.getByText('0:29')).toBeInTheDocument();
    vi.setSystemTime(Date.now() + 60_000);
    await act(() => vi.advanceTimersByTimeAsync(1_000));
    expect(screen.queryByTestId('review-card')).toBeNull();
  });

  it('shows the empty state when there are no decks, and no banner when nothing is due', async () => {
    mockFetch({
      'GET /api/auth/session': () => json(SESSION),
      'GET /api/flashcards/decks': () => json([]),
      'GET /api/flashcards/review': () => json({ ...due(1), totalDue: 0 }),
    });
    renderPage(<Flashcards />);
    expect(await screen.findByText('Ni še kartic za ponavljanje')).toBeInTheDocument();
    expect(screen.queryByTestId('due-banner')).toBeNull();
  });
});
