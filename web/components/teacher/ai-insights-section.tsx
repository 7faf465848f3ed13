import { AlertTriangle, Lightbulb, RefreshCw, TrendingUp } from 'lucide-react';
import { EmptyNote, InsightPanel } from '@/components/teacher/insight-panel';
import { basisOf, patternsOf, SIGNAL_TEXT } from '@/components/teacher/insight-texts';
import { Badge } from '@/components/ui/badge';
import { Button } from '@/components/ui/button';
import { Skeleton } from '@/components/ui/skeleton';
import { type ClassInsights, useClassInsights } from '@/hooks/useTeacherInsights';
import { cn } from '@/lib/utils';

function Figure(props: { label: string; value: number | string; line: string }) {
  return (
    <div className="rounded-lg border p-3" data-testid={`insight-${props.label}`}>
      <p className="text-xs text-muted-foreground">{props.label}</p>
      <p className="text-2xl font-bold">{props.value}</p>
      <p className="text-xs text-muted-foreground">{props.line}</p>
    </div>
  );
}

function Insights({ data }: { data: ClassInsights }) {
  const patterns = patternsOf(data);
  const high = data.atRisk.filter((s) => s.risk === 'high').length;
  const noStudents = data.studentCount === 0;
  return (
    <>
      <InsightPanel
        title="Predictive Alerts"
        line="AI predictions for students who may need intervention"
      >
        {data.atRisk.length === 0 ? (
          <EmptyNote>
            {noStudents
              ? 'No students are enrolled in your courses yet.'
              : 'No student shows signs of falling behind right now.'}
          </EmptyNote>
        ) : (
          data.atRisk.map((student) => {
            const main = SIGNAL_TEXT[student.signals[0] ?? 'activity-drop'];
            return (
              <div
                key={student.id}
                className={cn(
                  'space-y-1 rounded-md border p-3 text-sm',
                  student.risk === 'high'
                    ? 'border-red-200 bg-red-50 dark:bg-red-950/30'
                    : 'border-yellow-200 bg-yellow-50 dark:bg-yellow-950/30',
                )}
                data-testid="predictive-alert"
              >
                <div className="flex flex-wrap items-center justify-between gap-2">
                  <span className="font-semibold">{student.name}</span>
                  <Badge variant={student.risk === 'high' ? 'destructive' : 'secondary'}>
                    {student.risk} risk
                  </Badge>
                </div>
                <p>{main.prediction}</p>
                <p className="text-xs text-muted-foreground">Based on: {basisOf(student)}</p>
                <p className="text-xs font-medium">{main.action}</p>
              </div>
            );
          })
        )}
      </InsightPanel>
      <InsightPanel
        title="AI Intervention Suggestions"
        line="Personalized recommendations for student support"
      >
        {data.atRisk.length === 0 ? (
          <EmptyNote>No interventions are suggested right now.</EmptyNote>
        ) : (
          data.atRisk.flatMap((student) =>
            student.signals.map((signal) => (
              <div
                key={`${student.id}-${signal}`}
                className="space-y-1 rounded-md border p-3 text-sm"
              >
                <div className="flex flex-wrap items-center justify-between gap-2">
                  <span className="font-semibold">{student.name}</span>
                  <Badge variant={student.risk === 'high' ? 'destructive' : 'secondary'}>
                    {student.risk}
                  </Badge>
                </div>
                <p className="text-muted-foreground">{SIGNAL_TEXT[signal].issue}</p>
                <p className="flex items-start gap-1.5">
                  <Lightbulb aria-hidden="true" className="mt-0.5 size-4 shrink-0 text-amber-500" />
                  {SIGNAL_TEXT[signal].action}
                </p>
              </div>
            )),
          )
        )}
      </InsightPanel>
      <InsightPanel
        title="Class Performance Patterns"
        line="AI-identified patterns in class performance and engagement"
      >
        {patterns.length === 0 ? (
          <EmptyNote>
            {noStudents
              ? 'Patterns appear once students are enrolled in your courses.'
              : 'No class-wide pattern stands out yet.'}
          </EmptyNote>
        ) : (
          patterns.map((pattern) => (
            <div key={pattern.title} className="space-y-1 rounded-md border p-3 text-sm">
              <div className="flex flex-wrap items-center justify-between gap-2">
                <span className="font-semibold">{pattern.title}</span>
                <Badge variant="outline">
                  {pattern.affected} {pattern.affected === 1 ? 'student' : 'students'} affected
                </Badge>
              </div>
              <p className="text-muted-foreground">{pattern.description}</p>
              <p>
                <span className="font-medium">AI Recommendation:</span> {pattern.recommendation}
              </p>
            </div>
          ))
        )}
      </InsightPanel>
      <div className="grid grid-cols-2 gap-3">
        <Figure label="High Priority" value={high} line="Students need immediate attention" />
        <Figure
          label="Predictions Made"
          value={data.atRisk.length}
          line="Future performance insights"
        />
        <Figure label="Patterns Identified" value={patterns.length} line="Class-wide trends" />
        <Figure
          label="Students Analysed"
          value={data.studentCount}
          line="Enrolled in your courses"
        />
      </div>
    </>
  );
}

/** Alerts, suggestions and class patterns computed by the server from the students' stored study. */
export function AIInsightsSection() {
  const insights = useClassInsights();
  return (
    <div className="space-y-4" data-testid="ai-insights">
      <div className="flex flex-wrap items-start justify-between gap-2">
        <div>
          <h3 className="flex items-center gap-2 text-lg font-semibold">
            <TrendingUp aria-hidden="true" className="size-5" />
            AI Insights
          </h3>
          <p className="text-sm text-muted-foreground">
            AI-powered intervention suggestions based on student performance patterns
          </p>
        </div>
        <Button
          size="sm"
          variant="outline"
          disabled={insights.isFetching}
          onClick={() => void insights.refetch()}
        >
          <RefreshCw aria-hidden="true" />
          Refresh Insights
        </Button>
      </div>
      {insights.isPending ? (
        <div className="space-y-3" aria-busy="true" aria-label="Loading...">
          {[0, 1, 2].map((i) => (
            <Skeleton key={i} className="h-20 w-full" />
          ))}
        </div>
      ) : insights.isError ? (
        <p role="alert" className="flex items-center gap-2 text-sm text-red-600">
          <AlertTriangle aria-hidden="true" className="size-4" />
          Insights could not be loaded.
        </p>
      ) : (
        <Insights data={insights.data} />
      )}
    </div>
  );
}
