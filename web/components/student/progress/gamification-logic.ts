/** The derived values of the gamification view, kept apart from the screen so they can be tested. */
import { sameDay as sameLocalDay } from '@/components/student/study-sessions';
import type { DayActivity, GamificationData } from '@/hooks/useProgressViews';

export function streakActive(data: GamificationData, now = new Date()): boolean {
  const last = data.profile?.lastStreakDate;
  return !!last && sameLocalDay(new Date(last), now);
}

export function pointsToday(data: GamificationData, now = new Date()): number {
  const today = data.recentActivities?.find((a) => sameLocalDay(new Date(a.date), now));
  return today?.pointsEarned ?? 0;
}

/** The unlocked names; a stored text that is not a JSON list of names reads as none. */
export function unlockedNames(data: GamificationData): string[] {
  const stored = data.profile?.unlockedFeatures;
  if (!stored) return [];
  try {
    const parsed: unknown = JSON.parse(stored);
    return Array.isArray(parsed) ? parsed.filter((n): n is string => typeof n === 'string') : [];
  } catch {
    return [];
  }
}

export interface StripDay {
  date: Date;
  weekday: string;
  active: boolean;
  points: number | null;
  today: boolean;
}

const WEEKDAYS = ['Sun', 'Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat'];

/** Seven days from six days ago to today, each with its activity record when there is one. */
export function activityStrip(activities: DayActivity[] = [], now = new Date()): StripDay[] {
  return Array.from({ length: 7 }, (_, i) => {
    const date = new Date(now.getFullYear(), now.getMonth(), now.getDate() - (6 - i));
    const record = activities.find((a) => sameLocalDay(new Date(a.date), date));
    return {
      date,
      weekday: WEEKDAYS[date.getDay()] ?? '',
      active: !!record && (record.quizzesCompleted > 0 || record.materialsRead > 0),
      points: record ? record.pointsEarned : null,
      today: i === 6,
    };
  });
}
