import { describe, expect, it, vi } from 'vitest';
import {
  addSession,
  endsBeforeStart,
  formatDateDisplay,
  loadSessions,
  newDraft,
  saveSessions,
  sessionStats,
  storageKey,
  type StudySession,
  toggleStatus,
  upcomingSessions,
} from '@/components/student/study-sessions';

const at = (text: string) => new Date(text);

function session(fields: Partial<StudySession>): StudySession {
  const created = at('2025-12-01T08:00:00.000Z');
  return {
    id: '1',
    title: 'Algebra',
    description: '',
    date: created,
    startTime: '',
    endTime: '',
    subject: '',
    priority: 'medium',
    status: 'pending',
    goals: [],
    createdAt: created,
    updatedAt: created,
    ...fields,
  };
}

describe('study planner storage', () => {
  it('writes the whole list as JSON with UTC dates and reads it back as dates', () => {
    const list = [session({ id: '7', date: at('2025-12-14T09:30:00.000Z'), status: 'completed' })];
    saveSessions(list, 'u1');
    const stored = JSON.parse(localStorage.getItem(storageKey('u1')) ?? 'null');
    expect(stored[0].date).toBe('2025-12-14T09:30:00.000Z');
    expect(stored[0].createdAt).toBe('2025-12-01T08:00:00.000Z');
    const read = loadSessions('u1');
    expect(read).toEqual(list);
    expect(read[0]?.date).toBeInstanceOf(Date);
    // Another user of the same browser has a list of their own.
    expect(loadSessions('u2')).toEqual([]);
  });

  it('starts empty on unreadable text and leaves the text until the next write', () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    localStorage.setItem(storageKey('u1'), 'not json');
    expect(loadSessions('u1')).toEqual([]);
    expect(localStorage.getItem(storageKey('u1'))).toBe('not json');
    const draft = { ...newDraft(at('2025-12-14T10:00:00.000Z')), title: 'Prvi' };
    saveSessions(addSession(loadSessions('u1'), draft), 'u1');
    expect(JSON.parse(localStorage.getItem(storageKey('u1')) ?? 'null')).toHaveLength(1);
  });

  it('adds a pending session on its day at its start time, sorted by date', () => {
    const later = session({ id: 'later', date: at('2025-12-20T10:00:00.000Z') });
    const now = at('2025-12-14T12:00:00.000Z');
    const draft = { ...newDraft(new Date(2025, 11, 16, 8, 5)), title: 'Nova', startTime: '17:30' };
    const list = addSession([later], draft, now);
    expect(list.map((s) => s.id)).toEqual([String(now.getTime()), 'later']);
    expect(list[0]).toMatchObject({
      status: 'pending',
      goals: [],
      date: new Date(2025, 11, 16, 17, 30),
      createdAt: now,
      updatedAt: now,
    });
    // Without a start time the session starts with its day.
    const plain = addSession([], { ...draft, startTime: '' }, now);
    expect(plain[0]?.date).toEqual(new Date(2025, 11, 16));
  });

  it('tells an end time before or at the start time', () => {
    const cases: [string, string, boolean][] = [
      ['10:00', '09:30', true],
      ['10:00', '10:00', true],
      ['10:00', '10:30', false],
      ['', '09:00', false],
      ['10:00', '', false],
    ];
    for (const [startTime, endTime, refused] of cases) {
      expect(endsBeforeStart({ startTime, endTime }), `${startTime}-${endTime}`).toBe(refused);
    }
  });

  it('toggles completed and pending; a cancelled one becomes completed', () => {
    const now = at('2025-12-14T12:00:00.000Z');
    const list = [
      session({ id: 'a', status: 'completed' }),
      session({ id: 'b', status: 'cancelled' }),
    ];
    const once = toggleStatus(list, 'a', now);
    expect(once[0]).toMatchObject({ status: 'pending', updatedAt: now });
    expect(toggleStatus(once, 'a')[0]?.status).toBe('completed');
    expect(toggleStatus(list, 'b')[1]?.status).toBe('completed');
  });

  it('counts this week from Sunday 00:00 to Saturday 23:59:59.999, local time', () => {
    const now = new Date(2025, 11, 17, 12); // Wednesday 17 December 2025
    const done = (date: Date) => session({ id: String(date.getTime()), date, status: 'completed' });
    const list = [
      done(new Date(2025, 11, 14, 0, 0, 0)), // Sunday: counted
      done(new Date(2025, 11, 20, 23, 59, 59, 999)), // Saturday end: counted
      done(new Date(2025, 11, 13, 23, 0)), // the Saturday before: not counted
      session({ id: 'p', date: new Date(2025, 11, 15), status: 'pending' }),
    ];
    expect(sessionStats(list, now)).toEqual({ completed: 3, pending: 1, thisWeek: 2 });
  });

  it('shows pending sessions of the coming week, soonest first, at most five', () => {
    const now = new Date(2025, 11, 14, 12);
    const inDays = (days: number, status: StudySession['status'] = 'pending') =>
      session({
        id: `d${days}${status}`,
        date: new Date(now.getTime() + days * 86_400_000),
        status,
      });
    const list = [
      inDays(8),
      inDays(-1),
      inDays(2, 'completed'),
      ...[6, 1, 5, 3, 4, 2].map((d) => inDays(d)),
    ];
    expect(upcomingSessions(list, now).map((s) => s.id)).toEqual([
      'd1pending',
      'd2pending',
      'd3pending',
      'd4pending',
      'd5pending',
    ]);
  });

  it.each([
    [new Date(2025, 11, 14, 23, 59), 'Today'],
    [new Date(2025, 11, 15, 0, 0), 'Tomorrow'],
    [new Date(2025, 11, 13, 8, 0), 'Yesterday'],
    [new Date(2025, 11, 24, 8, 0), 'Dec 24, 2025'],
  ])('shows %s as %s', (date, text) =>
    expect(formatDateDisplay(date, new Date(2025, 11, 14, 9))).toBe(text),
  );
});
