import { fireEvent, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { DeckCsv, DeckForecast } from '@/components/student/deck-tools';
import { json, mockFetch } from '@/test/fetch-mock';
import { renderPage } from '@/test/render';

const days = (due: number[]) =>
  Array.from({ length: 30 }, (_, i) => ({
    date: `2026-12-${String(i + 1).padStart(2, '0')}`,
    due: due[i] ?? 0,
  }));

describe('DeckForecast', () => {
  it('draws the due cards per day, says when none are due, and shows a failure as one', async () => {
    mockFetch({
      'GET /api/flashcards/decks/d1/forecast': () => json({ deckId: 'd1', days: days([3, 0, 5]) }),
    });
    const { unmount } = renderPage(<DeckForecast deckId="d1" />);
    expect(await screen.findByText('Danes: 3 · skupaj v 30 dneh: 8')).toBeInTheDocument();
    expect(screen.getByTestId('forecast').children).toHaveLength(30);
    expect(screen.getByLabelText('Danes: 3')).toHaveStyle({ height: '60%' });
    unmount();

    mockFetch({
      'GET /api/flashcards/decks/d1/forecast': () => json({ deckId: 'd1', days: days([]) }),
    });
    const empty = renderPage(<DeckForecast deckId="d1" />);
    expect(await screen.findByText('V naslednjih 30 dneh ni ponovitev.')).toBeInTheDocument();
    empty.unmount();

    mockFetch({});
    renderPage(<DeckForecast deckId="d1" />);
    expect(
      await screen.findByText('Napovedi ponovitev ni bilo mogoče naložiti.'),
    ).toBeInTheDocument();
  });
});

describe('DeckCsv', () => {
  it('sends the chosen file and shows the server refusal', async () => {
    let answer = json({ imported: 2 }, 201);
    const { requests } = mockFetch({ 'POST /api/flashcards/decks/d1/import': () => answer });
    renderPage(<DeckCsv deckId="d1" />);
    const file = new File(['a,b\nc,d\n'], 'kartice.csv', { type: 'text/csv' });
    fireEvent.change(screen.getByTestId('csv-file'), { target: { files: [file] } });
    expect(await screen.findByText('Uvoženih kartic: 2')).toBeInTheDocument();
    expect(JSON.parse(String(requests.at(-1)?.body))).toEqual({ csv: 'a,b\nc,d\n' });

    answer = json({ error: 'line 2: a card needs front, back and optional tags' }, 400);
    fireEvent.change(screen.getByTestId('csv-file'), { target: { files: [file] } });
    expect(
      await screen.findByText('line 2: a card needs front, back and optional tags'),
    ).toBeInTheDocument();
    expect(screen.getByRole('link', { name: 'Izvozi kartice' })).toHaveAttribute(
      'href',
      '/api/flashcards/decks/d1/export',
    );
    await vi.waitFor(() => expect(requests.filter((r) => r.method === 'POST')).toHaveLength(2));
  });
});
