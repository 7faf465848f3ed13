import { fireEvent, render, screen, within } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { StudyPlanner } from '@/components/student/study-planner';
import { STORAGE_KEY } from '@/components/student/study-sessions';

const stored = () => JSON.parse(localStorage.getItem(STORAGE_KEY) ?? 'null');

describe('StudyPlanner', () => {
  it('schedules a session for today, keeps a cancelled draft and toggles, edits and deletes rows', () => {
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(new Date(2025, 11, 17, 9, 30));
    render(<StudyPlanner className="extra" />);
    expect(screen.getByTestId('study-planner')).toHaveClass('extra');

    fireEvent.click(screen.getByRole('button', { name: 'Add Session' }));
    let dialog = screen.getByRole('dialog', { name: 'Schedule Study Session' });
    expect(within(dialog).getByRole('button', { name: 'Schedule' })).toBeDisabled();
    fireEvent.change(within(dialog).getByLabelText('Session title'), { target: { value: '  ' } });
    expect(within(dialog).getByRole('button', { name: 'Schedule' })).toBeDisabled();
    fireEvent.change(within(dialog).getByLabelText('Session title'), {
      target: { value: 'Ulomki' },
    });
    fireEvent.click(within(dialog).getByRole('button', { name: 'Cancel' }));

    fireEvent.click(screen.getByRole('button', { name: 'Add Session' }));
    dialog = screen.getByRole('dialog', { name: 'Schedule Study Session' });
    expect(within(dialog).getByLabelText('Session title')).toHaveValue('Ulomki');
    fireEvent.change(within(dialog).getByLabelText('Start time'), { target: { value: '16:00' } });
    vi.setSystemTime(new Date(2025, 11, 17, 9, 31));
    fireEvent.click(within(dialog).getByRole('button', { name: 'Schedule' }));

    expect(stored()).toMatchObject([
      { title: 'Ulomki', startTime: '16:00', status: 'pending', priority: 'medium', goals: [] },
    ]);
    // The date is when the form was last reset; the creation time is when it was scheduled.
    expect(new Date(stored()[0].date)).toEqual(new Date(2025, 11, 17, 9, 30));
    expect(new Date(stored()[0].createdAt)).toEqual(new Date(2025, 11, 17, 9, 31));
    expect(screen.getByText('Sessions for Today')).toBeInTheDocument();
    // Dated at the moment the form was reset, so never in the future: not upcoming.
    expect(screen.queryByText('Upcoming Sessions')).toBeNull();

    fireEvent.click(screen.getByRole('button', { name: 'Mark Ulomki as completed' }));
    expect(stored()[0].status).toBe('completed');
    expect(screen.getByText('1 sessions completed')).toBeInTheDocument();

    fireEvent.click(screen.getByRole('button', { name: 'Edit Ulomki' }));
    dialog = screen.getByRole('dialog', { name: 'Edit Study Session' });
    fireEvent.change(within(dialog).getByLabelText('Session title'), {
      target: { value: 'Ulomki in decimalke' },
    });
    fireEvent.click(within(dialog).getByRole('button', { name: 'Save Changes' }));
    expect(stored()[0].title).toBe('Ulomki in decimalke');

    fireEvent.click(screen.getByRole('button', { name: 'Delete Ulomki in decimalke' }));
    expect(stored()).toEqual([]);
  });

  it('shows an empty planner for unreadable stored text', () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    localStorage.setItem(STORAGE_KEY, '{{');
    render(<StudyPlanner />);
    expect(screen.getByTestId('planner-pending')).toHaveTextContent('0');
    expect(localStorage.getItem(STORAGE_KEY)).toBe('{{');
  });
});
