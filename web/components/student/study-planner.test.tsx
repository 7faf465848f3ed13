import { fireEvent, screen, within } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { StudyPlanner } from '@/components/student/study-planner';
import { storageKey } from '@/components/student/study-sessions';
import { json, mockFetch } from '@/test/fetch-mock';
import { renderPage } from '@/test/render';

const sessionOf = (id: string) => ({
  user: { id, email: `${id}@example.com`, name: id, image: null, role: 'STUDENT' },
  expires: '2030-01-01T00:00:00.000Z',
});

const stored = (userId = 'u1') => JSON.parse(localStorage.getItem(storageKey(userId)) ?? 'null');

async function renderPlanner(userId = 'u1') {
  mockFetch({ 'GET /api/auth/session': () => json(sessionOf(userId)) });
  renderPage(<StudyPlanner className="extra" />);
  await screen.findByTestId('study-planner');
}

const STORED_SESSION = {
  id: '1',
  title: 'Ulomki',
  description: '',
  date: new Date(2025, 11, 17, 16).toISOString(),
  startTime: '16:00',
  endTime: '',
  subject: '',
  priority: 'medium',
  status: 'pending',
  goals: [],
  createdAt: new Date(2025, 11, 1).toISOString(),
  updatedAt: new Date(2025, 11, 1).toISOString(),
};

describe('StudyPlanner', () => {
  it('schedules on the selected day and refuses an end before the start', async () => {
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(new Date(2025, 11, 17, 9, 30));
    await renderPlanner();
    expect(screen.getByTestId('study-planner')).toHaveClass('extra');

    fireEvent.click(screen.getByText('19', { selector: 'button' }));
    fireEvent.click(screen.getByText('Add Session'));
    let dialog = screen.getByRole('dialog', { name: 'Schedule Study Session' });
    expect(within(dialog).getByRole('button', { name: 'Schedule' })).toBeDisabled();
    fireEvent.change(within(dialog).getByLabelText('Session title'), { target: { value: '  ' } });
    expect(within(dialog).getByRole('button', { name: 'Schedule' })).toBeDisabled();
    fireEvent.change(within(dialog).getByLabelText('Session title'), {
      target: { value: 'Ulomki' },
    });
    fireEvent.click(within(dialog).getByRole('button', { name: 'Cancel' }));

    fireEvent.click(screen.getByText('Add Session'));
    dialog = screen.getByRole('dialog', { name: 'Schedule Study Session' });
    expect(within(dialog).getByLabelText('Session title')).toHaveValue('Ulomki');
    fireEvent.change(within(dialog).getByLabelText('Start time'), { target: { value: '16:00' } });
    fireEvent.change(within(dialog).getByLabelText('End time'), { target: { value: '15:00' } });
    expect(within(dialog).getByRole('alert')).toHaveTextContent(
      'The end time must be after the start time.',
    );
    expect(within(dialog).getByRole('button', { name: 'Schedule' })).toBeDisabled();
    fireEvent.change(within(dialog).getByLabelText('End time'), { target: { value: '17:00' } });
    vi.setSystemTime(new Date(2025, 11, 17, 9, 31));
    fireEvent.click(within(dialog).getByRole('button', { name: 'Schedule' }));

    expect(stored()).toMatchObject([
      { title: 'Ulomki', startTime: '16:00', status: 'pending', priority: 'medium', goals: [] },
    ]);
    // On the day picked in the calendar at its start time, so it is upcoming.
    expect(new Date(stored()[0].date)).toEqual(new Date(2025, 11, 19, 16, 0));
    expect(new Date(stored()[0].createdAt)).toEqual(new Date(2025, 11, 17, 9, 31));
    expect(screen.getByText('Upcoming Sessions')).toBeInTheDocument();
  });

  it('toggles, edits and deletes a stored session', async () => {
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(new Date(2025, 11, 17, 9, 30));
    localStorage.setItem(storageKey('u1'), JSON.stringify([STORED_SESSION]));
    await renderPlanner();
    fireEvent.click(screen.getAllByLabelText('Mark Ulomki as completed')[0] as HTMLElement);
    expect(stored()[0].status).toBe('completed');

    fireEvent.click(screen.getAllByLabelText('Edit Ulomki')[0] as HTMLElement);
    const dialog = screen.getByRole('dialog', { name: 'Edit Study Session' });
    fireEvent.change(within(dialog).getByLabelText('Session title'), {
      target: { value: 'Ulomki in decimalke' },
    });
    fireEvent.click(within(dialog).getByRole('button', { name: 'Save Changes' }));
    expect(stored()[0].title).toBe('Ulomki in decimalke');

    fireEvent.click(screen.getAllByLabelText('Delete Ulomki in decimalke')[0] as HTMLElement);
    expect(stored()).toEqual([]);
  });

  it("shows another student on the same browser none of the first one's sessions", async () => {
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(new Date(2025, 11, 17, 9, 30));
    localStorage.setItem(
      storageKey('u1'),
      JSON.stringify([{ ...STORED_SESSION, title: 'Tuja seja' }]),
    );
    await renderPlanner('u2');
    expect(screen.queryByText('Tuja seja')).toBeNull();
    expect(screen.getByTestId('planner-pending')).toHaveTextContent('0');
  });

  it('shows an empty planner for unreadable stored text', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    vi.useFakeTimers({ toFake: ['Date'] });
    localStorage.setItem(storageKey('u1'), '{{');
    await renderPlanner();
    expect(screen.getByTestId('planner-pending')).toHaveTextContent('0');
    expect(localStorage.getItem(storageKey('u1'))).toBe('{{');
  });
});
