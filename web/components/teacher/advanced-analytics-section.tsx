import { TrendingDown, TrendingUp } from 'lucide-react';
import { SectionHeading } from '@/components/student/dashboard/sections/section-heading';
import { EmptyNote, InsightPanel } from '@/components/teacher/insight-panel';
import { SIGNAL_TEXT } from '@/components/teacher/insight-texts';
import { Badge } from '@/components/ui/badge';
import { Progress } from '@/components/ui/progress';
import { Skeleton } from '@/components/ui/skeleton';
import { type ClassInsights, useClassInsights } from '@/hooks/useTeacherInsights';

/** A passing practice-test average, the line the difficulty badges and subject trends use. */
const GOOD_SCORE = 70;

/** Per subject: the attempts-weighted average of its topics. */
export function subjectFigures(topics: ClassInsights['topics']) {
  const sums = new Map<string, { total: number; attempts: number }>();
  for (const t of topics) {
    const entry = sums.get(t.subject) ?? { total: 0, attempts: 0 };
    entry.total += t.averageScore * t.attempts;
    entry.attempts += t.attempts;
    sums.set(t.subject, entry);
  }
  return [...sums].map(([subject, { total, attempts }]) => ({
    subject,
    average: Math.round(total / attempts),
    attempts,
  }));
}

function Figures({ data }: { data: ClassInsights }) {
  const subjects = subjectFigures(data.topics);
  const noTests = 'No graded practice tests from your students in the last 30 days.';
  return (
    <div className="grid gap-4 xl:grid-cols-2">
      <InsightPanel
        title="Performance by Subject"
        line="Average practice-test score per subject over the last 30 days"
      >
        {subjects.length === 0 ? (
          <EmptyNote>{noTests}</EmptyNote>
        ) : (
          subjects.map((s) => {
            const good = s.average >= GOOD_SCORE;
            const Icon = good ? TrendingUp : TrendingDown;
            return (
              <div key={s.subject} className="space-y-1.5">
                <div className="flex items-center justify-between gap-2 text-sm">
                  <span className="font-medium">{s.subject}</span>
                  <Badge variant={good ? 'default' : 'destructive'}>
                    <Icon aria-hidden="true" />
                    {s.average}%
                  </Badge>
                </div>
                <p className="text-xs text-muted-foreground">{s.attempts} attempts</p>
                <Progress value={s.average} aria-label={`${s.subject} ${s.average}%`} />
              </div>
            );
          })
        )}
      </InsightPanel>
      <InsightPanel
        title="Question Difficulty Analysis"
        line="Performance metrics across different topics and difficulty levels"
      >
        {data.topics.length === 0 ? (
          <EmptyNote>{noTests}</EmptyNote>
        ) : (
          data.topics.map((t) => {
            const average = Math.round(t.averageScore);
            return (
              <div key={`${t.subject}/${t.topic}`} className="space-y-1.5">
                <div className="flex items-center justify-between gap-2 text-sm">
                  <span className="font-medium">{t.topic}</span>
                  <Badge variant={average >= GOOD_SCORE ? 'default' : 'secondary'}>
                    {average}%
                  </Badge>
                </div>
                <p className="text-xs text-muted-foreground">
                  {t.subject} · {t.attempts} attempts
                </p>
                <Progress value={average} aria-label={`${t.topic} ${average}%`} />
              </div>
            );
          })
        )}
      </InsightPanel>
      <InsightPanel
        title="Students Needing Attention"
        line="Students whose study record shows they may need intervention"
      >
        {data.atRisk.length === 0 ? (
          <EmptyNote>
            {data.studentCount === 0
              ? 'No students are enrolled in your courses yet.'
              : 'No student needs attention right now.'}
          </EmptyNote>
        ) : (
          data.atRisk.map((student) => (
            <div key={student.id} className="space-y-1.5 rounded-md border p-3 text-sm">
              <div className="flex items-center justify-between gap-2">
                <span className="font-semibold">{student.name}</span>
                <span className="text-muted-foreground">
                  {student.averageScore === null
                    ? 'no graded tests'
                    : `${Math.round(student.averageScore)}%`}
                </span>
              </div>
              <p className="text-xs text-muted-foreground">{student.courses.join(', ')}</p>
              <div className="flex flex-wrap gap-1">
                {student.signals.map((signal) => (
                  <Badge key={signal} variant="outline">
                    {SIGNAL_TEXT[signal].issue}
                  </Badge>
                ))}
              </div>
            </div>
          ))
        )}
      </InsightPanel>
      <InsightPanel title="Performance Trends" line="Overall class performance this week">
        <div className="grid grid-cols-3 gap-3 text-center">
          <div>
            <p className="text-2xl font-bold">
              {data.averageScore === null ? '-' : `${Math.round(data.averageScore)}%`}
            </p>
            <p className="text-xs text-muted-foreground">Average class score</p>
          </div>
          <div>
            <p className="text-2xl font-bold">
              {data.activeThisWeek}/{data.studentCount}
            </p>
            <p className="text-xs text-muted-foreground">Students active this week</p>
          </div>
          <div>
            <p className="text-2xl font-bold">{data.atRisk.length}</p>
            <p className="text-xs text-muted-foreground">Students at risk</p>
          </div>
        </div>
      </InsightPanel>
    </div>
  );
}

/** Class figures from the students' stored practice tests and study activity. */
export function AdvancedAnalyticsSection() {
  const insights = useClassInsights();
  return (
    <div className="space-y-6">
      <SectionHeading
        title="Advanced Analytics"
        line="Deep insights into student performance and curriculum alignment"
      />
      {insights.isPending ? (
        <div className="grid gap-4 xl:grid-cols-2" aria-busy="true" aria-label="Loading...">
          {[0, 1, 2, 3].map((i) => (
            <Skeleton key={i} className="h-48 w-full" />
          ))}
        </div>
      ) : insights.isError ? (
        <p role="alert" className="text-sm text-red-600">
          Analytics could not be loaded.
        </p>
      ) : (
        <Figures data={insights.data} />
      )}
    </div>
  );
}
