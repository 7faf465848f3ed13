/** Labels, bands and figures of the analytics views, kept apart from the screens so they can be tested. */

export interface ProgressData {
  dates?: string[];
  points?: (number | null)[];
  currentStreak?: number;
  totalPoints?: number;
  averageScore?: number;
  period?: string;
}

export interface Suggestion {
  topicId: string;
  topicName: string;
  reason: string;
  difficulty: string;
  estimatedTime: number;
  prerequisites?: string[];
}

export interface ComparisonData {
  percentile?: number;
  classAverage?: number;
  totalStudents?: number;
  distribution?: {
    excellent?: number;
    good?: number;
    average?: number;
    needsImprovement?: number;
  };
  userScore?: number;
  rank?: number;
  message?: string;
  error?: string;
}

const PERIODS: Record<string, string> = { '7d': '7 dni', '30d': '30 dni', '90d': '90 dni' };

export const periodLabel = (period: string | undefined) => PERIODS[period ?? ''] ?? '30 dni';

export function suggestionDifficulty(difficulty: string) {
  if (difficulty === 'beginner')
    return { text: 'Začetnik', className: 'bg-green-100 text-green-900' };
  if (difficulty === 'intermediate')
    return { text: 'Srednja', className: 'bg-yellow-100 text-yellow-900' };
  return {
    text: 'Napredna',
    className: difficulty === 'advanced' ? 'bg-red-100 text-red-900' : 'bg-gray-100 text-gray-900',
  };
}

export function percentileColour(percentile: number | undefined) {
  if (!percentile) return 'text-gray-500';
  if (percentile >= 80) return 'text-green-700';
  if (percentile >= 60) return 'text-blue-700';
  if (percentile >= 40) return 'text-yellow-700';
  return 'text-red-700';
}

export function percentileBadge(percentile: number | undefined) {
  if (!percentile) return 'Ni podatkov';
  if (percentile >= 90) return 'Odlično';
  if (percentile >= 75) return 'Zelo dobro';
  if (percentile >= 50) return 'Dobro';
  if (percentile >= 25) return 'Potrebno izboljšati';
  return 'Potrebna pomoč';
}

/** A share of the class in per cent; a missing class size divides by 1. */
export const distributionShare = (count: number | undefined, total: number | undefined) =>
  ((count ?? 0) / (total || 1)) * 100;

const MONTHS = [
  'jan.',
  'feb.',
  'mar.',
  'apr.',
  'maj',
  'jun.',
  'jul.',
  'avg.',
  'sep.',
  'okt.',
  'nov.',
  'dec.',
];

/** "YYYY-MM-DD" as the day and abbreviated month in Slovenian form ("5. mar."). */
export function shortSlovenianDate(day: string) {
  const [, month, date] = day.split('-').map(Number);
  if (!month || !date) return day;
  return `${date}. ${MONTHS[month - 1]}`;
}
