import { clsx, type ClassValue } from 'clsx';
import { twMerge } from 'tailwind-merge';

/** Joins conditional class names; conflicting utility classes resolve to the later one. */
export function cn(...classNames: ClassValue[]): string {
  return twMerge(clsx(classNames));
}

const twoDigits = (value: number) => String(value).padStart(2, '0');

/** "MM:SS", or "HH:MM:SS" once there are hours; "00:00" for nothing usable. */
export function formatDuration(seconds?: number | null): string {
  if (!seconds || !Number.isFinite(seconds)) return '00:00';
  const hours = Math.floor(seconds / 3600);
  const minutes = Math.floor((seconds % 3600) / 60);
  const secs = Math.floor(seconds % 60);
  const tail = `${twoDigits(minutes)}:${twoDigits(secs)}`;
  return hours > 0 ? `${twoDigits(hours)}:${tail}` : tail;
}

/** Fetches a fresh CSRF token for a state-changing request (sent as "x-csrf-token"). */
export async function getCSRFToken(): Promise<string> {
  const response = await fetch('/api/csrf/token', { credentials: 'include' });
  if (!response.ok) throw new Error('Failed to fetch CSRF token');
  const body = (await response.json()) as { csrfToken: string };
  return body.csrfToken;
}
