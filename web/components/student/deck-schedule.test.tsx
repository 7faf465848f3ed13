import { fireEvent, screen } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { DeckSchedule, parseSteps } from '@/components/student/deck-schedule';
import { json, mockFetch } from '@/test/fetch-mock';
import { renderPage } from '@/test/render';
import { stubResizeObserver } from '@/test/resize-observer';

const SETTINGS = {
  deckId: 'd1',
  scheduler: 'fsrs',
  desiredRetention: 0.9,
  maximumInterval: 36500,
  exactIntervals: false,
  learningSteps: [1, 10],
  relearningSteps: [10],
  newCardsPerDay: 0,
  optimisation: {
    reviews: 812,
    lossBefore: 0.4123,
    lossAfter: 0.3871,
    fittedAt: '2026-12-01T10:00:00.000Z',
  },
};

// The switch measures itself.
beforeEach(stubResizeObserver);

describe('DeckSchedule', () => {
  it('shows the fit and saves the settings as typed, refusing what the server would refuse', async () => {
    const { requests } = mockFetch({
      'GET /api/flashcards/decks/d1/settings': () => json(SETTINGS),
      'PUT /api/flashcards/decks/d1/settings': (request) =>
        json({ ...SETTINGS, ...JSON.parse(String(request.body)) }),
    });
    renderPage(<DeckSchedule deckId="d1" />);
    expect(await screen.findByTestId('optimisation')).toHaveTextContent(
      'Optimizirano na 812 ponovitvah · log-loss 0,412 → 0,387',
    );
    const save = screen.getByRole('button', { name: 'Shrani razpored' });

    fireEvent.change(screen.getByLabelText('Želena zapomnitev'), { target: { value: '0,6' } });
    expect(screen.getByText('Od 0,70 do 0,99.')).toBeInTheDocument();
    expect(save).toBeDisabled();
    fireEvent.change(screen.getByLabelText('Želena zapomnitev'), { target: { value: '0,85' } });
    fireEvent.change(screen.getByLabelText('Učni koraki (min)'), { target: { value: '2, 15 60' } });
    fireEvent.click(screen.getByRole('switch', { name: 'Natančni intervali' }));
    fireEvent.change(screen.getByLabelText('Novih kartic na dan'), { target: { value: '20' } });
    fireEvent.click(save);

    await vi.waitFor(() => expect(requests.some((r) => r.method === 'PUT')).toBe(true));
    const put = requests.find((r) => r.method === 'PUT');
    expect(JSON.parse(String(put?.body))).toEqual({
      scheduler: 'fsrs',
      desiredRetention: 0.85,
      maximumInterval: 36500,
      exactIntervals: true,
      learningSteps: [2, 15, 60],
      relearningSteps: [10],
      newCardsPerDay: 20,
    });
    expect(parseSteps('')).toEqual([]);
    for (const bad of ['0', '1441', '1.5', 'x', '1 2 3 4 5 6 7 8 9 10 11'])
      expect(parseSteps(bad)).toBeNull();
  });

  it('says when nothing is fitted yet', async () => {
    mockFetch({
      'GET /api/flashcards/decks/d1/settings': () => json({ ...SETTINGS, optimisation: null }),
    });
    renderPage(<DeckSchedule deckId="d1" />);
    expect(await screen.findByTestId('optimisation')).toHaveTextContent('vsaj 400 ponovitev');
  });

  it('shows an error, not an empty form, when the settings cannot be read', async () => {
    mockFetch({});
    renderPage(<DeckSchedule deckId="d1" />);
    expect(
      await screen.findByText('Nastavitev razporeda ni bilo mogoče naložiti.'),
    ).toBeInTheDocument();
  });
});
