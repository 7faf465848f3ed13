import { describe, expect, it } from 'vitest';
import {
  distributionShare,
  percentileBadge,
  percentileColour,
  periodLabel,
  shortSlovenianDate,
  suggestionDifficulty,
} from '@/components/analytics/analytics-logic';
import {
  activityStrip,
  pointsToday,
  streakActive,
  unlockedNames,
} from '@/components/student/progress/gamification-logic';
import { nodeColour } from '@/components/student/progress/knowledge-heatmap';
import { difficultyLabel } from '@/components/adaptive-learning/adaptive-learning-path';
import type { CourseNode } from '@/hooks/useProgressViews';

const NOW = new Date(2025, 11, 17, 15, 0);
const day = (offset: number) => new Date(2025, 11, 17 + offset, 0, 30).toISOString();

describe('gamification figures', () => {
  it('judges the streak active only on a last day of today', () => {
    expect(streakActive({ profile: { lastStreakDate: day(0) } }, NOW)).toBe(true);
    expect(streakActive({ profile: { lastStreakDate: day(-1) } }, NOW)).toBe(false);
    expect(streakActive({ profile: { lastStreakDate: null } }, NOW)).toBe(false);
  });

  it("takes today's points from today's record, else 0", () => {
    const activity = (offset: number, points: number) => ({
      date: day(offset),
      pointsEarned: points,
      quizzesCompleted: 0,
      materialsRead: 0,
    });
    expect(pointsToday({ recentActivities: [activity(0, 12), activity(-1, 30)] }, NOW)).toBe(12);
    expect(pointsToday({ recentActivities: [activity(-1, 30)] }, NOW)).toBe(0);
  });

  it('reads the unlocked list, and a damaged one as none', () => {
    const cases: [string | null | undefined, string[]][] = [
      ['["focus-soundscapes",7]', ['focus-soundscapes']],
      ['not json', []],
      ['{"a":1}', []],
      [null, []],
    ];
    for (const [stored, names] of cases) {
      expect(unlockedNames({ profile: { unlockedFeatures: stored } })).toEqual(names);
    }
  });

  it('draws seven days up to today; points alone do not make a day active', () => {
    const strip = activityStrip(
      [
        { date: day(0), pointsEarned: 5, quizzesCompleted: 0, materialsRead: 0 },
        { date: day(-2), pointsEarned: 14, quizzesCompleted: 1, materialsRead: 0 },
      ],
      NOW,
    );
    expect(strip.map((d) => d.weekday)).toEqual(['Thu', 'Fri', 'Sat', 'Sun', 'Mon', 'Tue', 'Wed']);
    expect(strip[6]).toMatchObject({ today: true, active: false, points: 5 });
    expect(strip[4]).toMatchObject({ active: true, points: 14 });
    expect(strip[5]).toMatchObject({ active: false, points: null });
  });
});

describe('knowledge and path views', () => {
  const node = (fields: Partial<CourseNode>): CourseNode => ({
    id: 'c',
    name: 'Matematika',
    code: 'MAT',
    score: 90,
    level: 'expert',
    totalMaterials: 3,
    accessedMaterials: 0,
    totalQuizzes: 0,
    completedQuizzes: 0,
    averageQuizScore: 0,
    ...fields,
  });

  it('greys a course without activity whatever its level', () => {
    expect(nodeColour(node({}))).toBe('#e5e7eb');
    expect(nodeColour(node({ accessedMaterials: 1 }))).toBe('#fbbf24');
    expect(nodeColour(node({ completedQuizzes: 1, level: 'advanced' }))).toBe('#34d399');
    expect(nodeColour(node({ completedQuizzes: 1, level: 'beginner' }))).toBe('#f87171');
  });

  it('labels path difficulty, an unknown one as advanced', () => {
    expect(difficultyLabel('beginner').text).toBe('Začetnik');
    expect(difficultyLabel('intermediate').text).toBe('Srednja');
    expect(difficultyLabel(undefined).text).toBe('Napredno');
  });
});

describe('analytics views', () => {
  it('labels periods, with 30 days for anything unknown', () => {
    expect(periodLabel('7d')).toBe('7 dni');
    expect(periodLabel('90d')).toBe('90 dni');
    expect(periodLabel('14d')).toBe('30 dni');
  });

  it('bands percentiles by colour and badge on their own steps', () => {
    const cases: [number | undefined, string, string][] = [
      [85, 'text-green-700', 'Zelo dobro'],
      [59, 'text-yellow-700', 'Dobro'],
      [90, 'text-green-700', 'Odlično'],
      [24, 'text-red-700', 'Potrebna pomoč'],
      [0, 'text-gray-500', 'Ni podatkov'],
      [undefined, 'text-gray-500', 'Ni podatkov'],
    ];
    for (const [percentile, colour, badge] of cases) {
      expect(percentileColour(percentile), String(percentile)).toBe(colour);
      expect(percentileBadge(percentile), String(percentile)).toBe(badge);
    }
  });

  it('sizes distribution bars by the class, dividing by 1 without one', () => {
    expect(distributionShare(5, 20)).toBe(25);
    expect(distributionShare(2, 0)).toBe(200);
    expect(distributionShare(undefined, 10)).toBe(0);
  });

  it('names suggestion difficulties and writes short Slovenian dates', () => {
    expect(suggestionDifficulty('beginner').text).toBe('Začetnik');
    expect(suggestionDifficulty('other')).toMatchObject({
      text: 'Napredna',
      className: expect.stringContaining('gray'),
    });
    expect(shortSlovenianDate('2025-03-05')).toBe('5. mar.');
  });
});
