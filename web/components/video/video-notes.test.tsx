import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useState } from 'react';
import { beforeEach, describe, expect, it } from 'vitest';
import { VideoNotes } from '@/components/video/video-notes';
import { formatMinutes, formatVideoTime } from '@/components/video/video-time';
import { json, mockFetch } from '@/test/fetch-mock';
import { renderPage } from '@/test/render';

const SESSION = {
  user: { id: 'u1', email: 'ana@example.com', name: 'Ana', image: null, role: 'STUDENT' },
  expires: '2099-01-01T00:00:00.000Z',
};

/** The hub's arrangement: one notes panel whose video can change, fed by a player's position. */
function Switcher() {
  const [video, setVideo] = useState('a');
  return (
    <>
      <button onClick={() => setVideo(video === 'a' ? 'b' : 'a')}>switch</button>
      <VideoNotes videoId={video} externalTime={75} />
    </>
  );
}

describe('VideoNotes', () => {
  beforeEach(() => {
    localStorage.clear();
    mockFetch({ 'GET /api/auth/session': () => json(SESSION) });
  });

  it('titles an untitled note by its time and keeps each video’s notes under the user’s own key', async () => {
    const user = userEvent.setup();
    renderPage(<Switcher />);
    await user.click(await screen.findByRole('button', { name: 'Add Note' }));
    expect(screen.getByRole('heading', { name: 'Add Note at 1:15' })).toBeInTheDocument();
    await user.type(screen.getByPlaceholderText('Write your note here...'), 'Chlorophyll');
    await user.click(within(screen.getByRole('dialog')).getByRole('button', { name: 'Add Note' }));
    await screen.findByText('Note at 1:15');

    // Another video shows none of them, and adding there never touches the first list.
    await user.click(screen.getByRole('button', { name: 'switch' }));
    await screen.findByText('No notes yet');
    await user.click(screen.getByRole('button', { name: 'Add Note' }));
    await user.type(screen.getByPlaceholderText('Write your note here...'), 'Mitochondria');
    await user.click(within(screen.getByRole('dialog')).getByRole('button', { name: 'Add Note' }));
    await screen.findByText('Mitochondria');

    const stored = (key: string) =>
      (JSON.parse(localStorage.getItem(key) ?? '[]') as { content: string; id: string }[]).map(
        (n) => `${n.id}:${n.content}`,
      );
    expect(stored('video-notes-u1-a')).toEqual(['1:Chlorophyll']);
    expect(stored('video-notes-u1-b')).toEqual(['1:Mitochondria']);
    await user.click(screen.getByRole('button', { name: 'switch' }));
    await waitFor(() => expect(screen.getByText('Chlorophyll')).toBeInTheDocument());
    expect(screen.queryByText('Mitochondria')).not.toBeInTheDocument();
  });

  it('ignores a stored list that does not parse', async () => {
    localStorage.setItem('video-notes-u1-a', '{broken');
    renderPage(<VideoNotes videoId="a" externalTime={0} />);
    await screen.findByText('No notes yet');
  });
});

describe('video times', () => {
  it.each([
    [65, '1:05', '1:05'],
    [75, '1:15', '1:15'],
    [3725, '62:05', '1:02:05'],
    [0, '0:00', '0:00'],
  ])('%d seconds', (seconds, minutes, clock) => {
    expect(formatMinutes(seconds)).toBe(minutes);
    expect(formatVideoTime(seconds)).toBe(clock);
  });
});
