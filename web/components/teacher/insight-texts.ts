/** English wording of the at-risk signals and class patterns that the insight screens show. */
import type { AtRiskStudent, ClassInsights, RiskSignal } from '@/hooks/useTeacherInsights';

export const SIGNAL_TEXT: Record<
  RiskSignal,
  { issue: string; prediction: string; action: string }
> = {
  'overdue-tasks': {
    issue: 'Overdue tasks',
    prediction: 'Likely to fall further behind on course tasks',
    action: 'Send a reminder about the overdue tasks and agree on a new deadline',
  },
  'activity-drop': {
    issue: 'Falling study activity',
    prediction: 'Study activity is dropping off',
    action: 'Send an encouraging nudge and check whether the student needs help',
  },
  'low-score': {
    issue: 'Low practice-test scores',
    prediction: 'Likely to struggle in upcoming tests',
    action: 'Assign remedial practice on the weakest topics',
  },
};

const plural = (n: number, word: string) => `${n} ${word}${n === 1 ? '' : 's'}`;

/** The facts an alert rests on, e.g. "1 overdue task · 1 active day this week (5 the week before)". */
export function basisOf(student: AtRiskStudent): string {
  const facts: string[] = [];
  if (student.overdueTasks > 0) facts.push(plural(student.overdueTasks, 'overdue task'));
  facts.push(
    `${plural(student.activeDaysThisWeek, 'active day')} this week (${student.activeDaysWeekBefore} the week before)`,
  );
  if (student.averageScore !== null)
    facts.push(`average practice-test score ${Math.round(student.averageScore)}%`);
  return facts.join(' · ');
}

export interface Pattern {
  title: string;
  description: string;
  affected: number;
  recommendation: string;
}

/** Class-wide patterns that concern at least one student. */
export function patternsOf(insights: ClassInsights): Pattern[] {
  const { patterns } = insights;
  const all: Pattern[] = [
    {
      title: 'Falling activity',
      description: 'Active study days this week are at most half of the week before',
      affected: patterns.activityDrop,
      recommendation: 'Send encouragement nudges before the gap grows',
    },
    {
      title: 'Tasks past due',
      description: 'Course tasks fell due in the last 14 days',
      affected: patterns.overdueTasks,
      recommendation: 'Remind students of open tasks and review the deadlines',
    },
    {
      title: 'Low practice-test scores',
      description: 'Average practice-test score below 60% over the last 30 days',
      affected: patterns.lowScore,
      recommendation: 'Assign remedial practice on the weakest topics',
    },
    {
      title: 'No recent activity',
      description: 'No study activity recorded in the last 14 days',
      affected: patterns.inactive,
      recommendation: 'Reach out to these students personally',
    },
  ];
  return all.filter((p) => p.affected > 0);
}
