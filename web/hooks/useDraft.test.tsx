import { fireEvent, screen } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { CourseForum } from '@/components/teacher/course-page';
import { draftKey } from '@/lib/drafts';
import { claimUserStores, releaseUserStores } from '@/lib/user-stores';
import { json, mockFetch } from '@/test/fetch-mock';
import { renderPage } from '@/test/render';

const session = (id: string) => ({
  user: { id, email: `${id}@example.com`, name: id, image: null, role: 'TEACHER' },
  expires: '2030-01-01T00:00:00.000Z',
});

const FORUM_KEY = draftKey('u1', 'course-forum:c1');

/** The course forum for user `id`, its post answered by `post`. */
function openForum(id = 'u1', post = () => json({ id: 'm1' }, 201)) {
  const server = mockFetch({
    'GET /api/auth/session': () => json(session(id)),
    'GET /api/course-forum?courseId=c1': () => json([]),
    'POST /api/course-forum': post,
  });
  const view = renderPage(<CourseForum courseId="c1" userId={id} />);
  return { ...server, view };
}

const title = () => screen.getByLabelText('Naslov teme');
const content = () => screen.getByLabelText('Vsebina sporočila');

async function type(text: { title: string; content: string }, key = FORUM_KEY) {
  fireEvent.change(title(), { target: { value: text.title } });
  fireEvent.change(content(), { target: { value: text.content } });
  // Kept once the user is known (the session may still be on its way).
  await vi.waitFor(() => expect(sessionStorage.getItem(key)).toContain(text.title));
}

beforeEach(() => sessionStorage.clear());

describe('drafts of what the user types', () => {
  it('survive a session that ended while posting, and come back for the same user', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const first = openForum('u1', () => json({ error: 'Unauthorized' }, 401));
    await vi.waitFor(() => expect(first.paths()).toContain('GET /api/auth/session'));
    await type({ title: 'Domača naloga', content: 'Kdaj je rok?' });
    fireEvent.click(screen.getByRole('button', { name: 'Objavi' }));
    await vi.waitFor(() => expect(first.paths()).toContain('POST /api/course-forum'));
    // The page goes (to sign-in) and comes back after the user signed in again.
    first.view.unmount();

    openForum('u1');
    expect(await screen.findByDisplayValue('Domača naloga')).toBe(title());
    expect(content()).toHaveValue('Kdaj je rok?');

    // Posted: the draft has done its work.
    fireEvent.click(screen.getByRole('button', { name: 'Objavi' }));
    await screen.findByText('Sporočilo uspešno dodano!');
    expect(title()).toHaveValue('');
    expect(sessionStorage.getItem(FORUM_KEY)).toBeNull();
  });

  it('are never shown to another user, and go at sign-out or when another user signs in', async () => {
    const first = openForum('u1');
    await vi.waitFor(() => expect(first.paths()).toContain('GET /api/course-forum?courseId=c1'));
    await type({ title: 'Zasebno', content: '' });
    first.view.unmount();

    const other = openForum('u2');
    await vi.waitFor(() => expect(other.paths()).toContain('GET /api/course-forum?courseId=c1'));
    expect(title()).toHaveValue('');
    other.view.unmount();

    claimUserStores('u1');
    claimUserStores('u2');
    expect(sessionStorage.getItem(FORUM_KEY)).toBeNull();
    sessionStorage.setItem(draftKey('u2', 'x'), '"y"');
    releaseUserStores();
    expect(sessionStorage.length).toBe(0);
  });

  it.each([
    ['unreadable text', '{broken'],
    ['another shape', JSON.stringify({ title: 5, content: [] })],
  ])('drop a kept draft of %s instead of failing the screen', async (_name, kept) => {
    sessionStorage.setItem(FORUM_KEY, kept);
    const forum = openForum('u1');
    await vi.waitFor(() => expect(forum.paths()).toContain('GET /api/course-forum?courseId=c1'));
    await vi.waitFor(() => expect(sessionStorage.getItem(FORUM_KEY)).toBeNull());
    expect(title()).toHaveValue('');
  });
});
