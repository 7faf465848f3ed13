/**
 * The study planner's sessions: kept in localStorage under "study-sessions" followed by ":" and the
 * signed-in user's id (so students sharing a browser never see each other's plans), with the
 * planner's counts.
 */

export type Priority = 'low' | 'medium' | 'high';
export type SessionStatus = 'pending' | 'completed' | 'cancelled';

export interface StudySession {
  id: string;
  title: string;
  description: string;
  date: Date;
  startTime: string;
  endTime: string;
  subject: string;
  priority: Priority;
  status: SessionStatus;
  goals: string[];
  createdAt: Date;
  updatedAt: Date;
}

export const STORAGE_KEY = 'study-sessions';
export const storageKey = (userId: string) => `${STORAGE_KEY}:${userId}`;
const DAY_MS = 86_400_000;

/** The stored list, dates turned back into dates; unreadable text gives an empty list. */
export function loadSessions(
  userId: string,
  storage: Storage | undefined = globalThis.localStorage,
): StudySession[] {
  if (!storage || !userId) return [];
  const text = storage.getItem(storageKey(userId));
  if (!text) return [];
  try {
    const stored = JSON.parse(text) as (Omit<StudySession, 'date' | 'createdAt' | 'updatedAt'> & {
      date: string;
      createdAt: string;
      updatedAt: string;
    })[];
    if (!Array.isArray(stored)) throw new Error('not a list');
    return stored.map((session) => ({
      ...session,
      date: new Date(session.date),
      createdAt: new Date(session.createdAt),
      updatedAt: new Date(session.updatedAt),
    }));
  } catch (error) {
    console.error('Failed to parse study sessions:', error);
    return [];
  }
}

/** Writes the whole list at once; dates go as ISO 8601 UTC text. */
export function saveSessions(
  sessions: StudySession[],
  userId: string,
  storage: Storage | undefined = globalThis.localStorage,
) {
  if (userId) storage?.setItem(storageKey(userId), JSON.stringify(sessions));
}

/** The session's instant: the chosen day at its start time ("HH:MM"), or the day's start. */
export function sessionDate(day: Date, startTime: string) {
  const [hours, minutes] = startTime.split(':').map(Number);
  return new Date(day.getFullYear(), day.getMonth(), day.getDate(), hours || 0, minutes || 0);
}

/** An end time before (or at) the start time; both are "HH:MM", so text order is time order. */
export const endsBeforeStart = (fields: { startTime: string; endTime: string }) =>
  !!fields.startTime && !!fields.endTime && fields.endTime <= fields.startTime;

export const END_BEFORE_START = 'The end time must be after the start time.';

export const byDate = (a: StudySession, b: StudySession) => a.date.getTime() - b.date.getTime();

export interface SessionDraft {
  title: string;
  description: string;
  startTime: string;
  endTime: string;
  subject: string;
  priority: Priority;
  /** The new session's day (the calendar's selected day). */
  date: Date;
}

export function newDraft(now = new Date()): SessionDraft {
  return {
    title: '',
    description: '',
    startTime: '',
    endTime: '',
    subject: '',
    priority: 'medium',
    date: now,
  };
}

export function addSession(sessions: StudySession[], draft: SessionDraft, now = new Date()) {
  const session: StudySession = {
    id: String(now.getTime()),
    title: draft.title,
    description: draft.description,
    date: sessionDate(draft.date, draft.startTime),
    startTime: draft.startTime,
    endTime: draft.endTime,
    subject: draft.subject,
    priority: draft.priority,
    status: 'pending',
    goals: [],
    createdAt: now,
    updatedAt: now,
  };
  return [...sessions, session].sort(byDate);
}

export function toggleStatus(sessions: StudySession[], id: string, now = new Date()) {
  return sessions.map((session) =>
    session.id === id
      ? {
          ...session,
          status: (session.status === 'completed' ? 'pending' : 'completed') as SessionStatus,
          updatedAt: now,
        }
      : session,
  );
}

export function replaceSession(sessions: StudySession[], edited: StudySession, now = new Date()) {
  return sessions.map((session) =>
    session.id === edited.id ? { ...edited, updatedAt: now } : session,
  );
}

export const removeSession = (sessions: StudySession[], id: string) =>
  sessions.filter((session) => session.id !== id);

export const sameDay = (a: Date, b: Date) =>
  a.getFullYear() === b.getFullYear() &&
  a.getMonth() === b.getMonth() &&
  a.getDate() === b.getDate();

/** Pending sessions from now to a week ahead, soonest first, at most five. */
export function upcomingSessions(sessions: StudySession[], now = new Date()) {
  const end = now.getTime() + 7 * DAY_MS;
  return sessions
    .filter(
      (s) => s.status === 'pending' && s.date.getTime() >= now.getTime() && s.date.getTime() <= end,
    )
    .sort(byDate)
    .slice(0, 5);
}

/** Sunday 00:00 to Saturday 23:59:59.999 of the current local week. */
export function currentWeek(now = new Date()) {
  const start = new Date(now.getFullYear(), now.getMonth(), now.getDate() - now.getDay());
  const end = new Date(start.getFullYear(), start.getMonth(), start.getDate() + 7);
  end.setMilliseconds(-1);
  return { start, end };
}

export function sessionStats(sessions: StudySession[], now = new Date()) {
  const { start, end } = currentWeek(now);
  const completed = sessions.filter((s) => s.status === 'completed');
  return {
    completed: completed.length,
    pending: sessions.filter((s) => s.status === 'pending').length,
    thisWeek: completed.filter((s) => s.date >= start && s.date <= end).length,
  };
}

export function filterSessions(sessions: StudySession[], filter: 'all' | 'pending' | 'completed') {
  return (filter === 'all' ? sessions : sessions.filter((s) => s.status === filter))
    .slice()
    .sort(byDate);
}

/** "Today", "Tomorrow", "Yesterday", else like "Dec 14, 2025". */
export function formatDateDisplay(date: Date, now = new Date()): string {
  const shifted = (days: number) =>
    new Date(now.getFullYear(), now.getMonth(), now.getDate() + days);
  if (sameDay(date, now)) return 'Today';
  if (sameDay(date, shifted(1))) return 'Tomorrow';
  if (sameDay(date, shifted(-1))) return 'Yesterday';
  return date.toLocaleDateString('en-US', { month: 'short', day: 'numeric', year: 'numeric' });
}
