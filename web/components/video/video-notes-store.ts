/** A learner's time-stamped notes on one video, kept in this browser per user and video. */
export interface VideoNote {
  id: string;
  timestamp: number;
  title: string;
  content: string;
  createdAt: Date;
  updatedAt: Date;
  tags: string[];
}

/** One key per user and video, so two accounts on one browser never share or overwrite notes. */
export function notesKey(userId: string, videoId: string) {
  return `video-notes-${userId}-${videoId}`;
}

/** The stored list, or null when there is none or it does not parse (logged). */
export function readNotes(key: string): VideoNote[] | null {
  const raw = localStorage.getItem(key);
  if (raw === null) return null;
  try {
    const parsed = JSON.parse(raw) as unknown;
    if (!Array.isArray(parsed)) throw new Error('not a list');
    return parsed.map((note: VideoNote) => ({
      ...note,
      tags: Array.isArray(note.tags) ? note.tags : [],
      createdAt: new Date(note.createdAt),
      updatedAt: new Date(note.updatedAt),
    }));
  } catch (error) {
    console.error('Failed to parse video notes:', error);
    return null;
  }
}

export function writeNotes(key: string, notes: VideoNote[]) {
  localStorage.setItem(key, JSON.stringify(notes));
}

/** One more than the largest id in the list, 1 for an empty list. */
export function nextNoteId(notes: VideoNote[]) {
  return String(notes.reduce((max, note) => Math.max(max, Number(note.id) || 0), 0) + 1);
}

export function sortByTime(notes: VideoNote[]) {
  return [...notes].sort((a, b) => a.timestamp - b.timestamp);
}
