import { SectionError } from '@/components/student/progress/section-error';
import { Badge } from '@/components/ui/badge';
import { Card, CardContent, CardDescription, CardHeader, CardTitle } from '@/components/ui/card';
import { Progress } from '@/components/ui/progress';
import { Spinner } from '@/components/ui/spinner';
import { type CourseNode, useKnowledgeHeatmap } from '@/hooks/useProgressViews';
import { cn } from '@/lib/utils';
import { OfflineEmpty, waitsForNetwork } from '@/components/student/offline-state';

const NODE_COLOURS: Record<string, string> = {
  expert: '#fbbf24',
  advanced: '#34d399',
  intermediate: '#fbbf24',
  beginner: '#f87171',
};
const BADGE_CLASSES: Record<string, string> = {
  expert: 'bg-yellow-100 text-yellow-900',
  advanced: 'bg-green-100 text-green-900',
  intermediate: 'bg-yellow-100 text-yellow-900',
  beginner: 'bg-red-100 text-red-900',
};
const GREY = '#e5e7eb';

/** A course without quizzes or opened materials stays grey whatever its level. */
export function nodeColour(node: CourseNode): string {
  const active = node.completedQuizzes > 0 || node.accessedMaterials > 0;
  return active ? (NODE_COLOURS[node.level] ?? GREY) : GREY;
}

/** Per-course knowledge levels as a tree of coloured nodes, with overall figures. */
export function KnowledgeHeatmap({ studentId }: { studentId: string }) {
  const query = useKnowledgeHeatmap(studentId);
  if (waitsForNetwork(query)) {
    return (
      <TreeCard>
        <OfflineEmpty />
      </TreeCard>
    );
  }
  if (studentId && query.isPending) {
    return (
      <TreeCard>
        <p className="flex items-center gap-2 text-sm text-muted-foreground">
          <Spinner /> Building your knowledge tree...
        </p>
      </TreeCard>
    );
  }
  if (query.isError) {
    return (
      <TreeCard>
        <SectionError
          message="Unable to load knowledge visualization"
          retryLabel="Try again"
          onRetry={() => void query.refetch()}
        />
      </TreeCard>
    );
  }
  const data = query.data;
  if (!data) {
    return (
      <TreeCard>
        <p className="text-sm text-muted-foreground">Unable to load knowledge visualization</p>
      </TreeCard>
    );
  }
  const { statistics: s, knowledgeMap } = data;
  const rate = Math.round(s.completionRate);
  return (
    <div className="space-y-4">
      <Card>
        <CardHeader>
          <CardTitle>Knowledge Overview</CardTitle>
          <CardDescription>Your learning progress across all subjects</CardDescription>
        </CardHeader>
        <CardContent className="space-y-4">
          <dl className="grid grid-cols-2 gap-3 text-center">
            <Stat label="Courses" value={s.totalCourses} />
            <Stat label="Active Courses" value={s.completedCourses} />
            <Stat label="Activity Rate" value={`${rate}%`} />
            <Stat label="Average Score" value={`${s.averageScore}%`} />
          </dl>
          <div className="space-y-1">
            <div className="flex justify-between text-sm">
              <span>Overall Progress</span>
              <span>{rate}%</span>
            </div>
            <Progress value={s.completionRate} aria-label="Overall Progress" />
          </div>
        </CardContent>
      </Card>
      <TreeCard description="Your skill tree - light up the branches by mastering topics! 🌟">
        {knowledgeMap.length === 0 ? (
          <p className="text-sm text-muted-foreground">You are not enrolled in any course yet.</p>
        ) : (
          <ul className="divide-y">
            {knowledgeMap.map((node) => (
              <li key={node.id} className="flex items-center gap-3 py-3">
                <span
                  className="flex size-12 shrink-0 items-center justify-center rounded-full text-xs font-bold text-gray-900"
                  style={{ backgroundColor: nodeColour(node) }}
                >
                  {node.code}
                </span>
                <div className="min-w-0 flex-1 space-y-1">
                  <div className="flex flex-wrap items-center gap-2">
                    <span className="font-medium">{node.name}</span>
                    <Badge
                      className={cn(
                        'border-transparent',
                        BADGE_CLASSES[node.level] ?? 'bg-gray-100 text-gray-900',
                      )}
                    >
                      {node.level}
                    </Badge>
                  </div>
                  <p className="text-xs text-muted-foreground">
                    {node.completedQuizzes}/{node.totalQuizzes} quizzes · {node.accessedMaterials}/
                    {node.totalMaterials} materials · Score: {Math.round(node.score)}%
                  </p>
                  <Progress value={node.score} className="h-1.5" aria-label={node.name} />
                </div>
              </li>
            ))}
          </ul>
        )}
        <div className="mt-4 space-y-2 text-xs">
          <p className="font-medium">Knowledge Levels</p>
          <ul className="flex flex-wrap gap-3">
            <Legend colour="#f87171" label="Beginner (0-49%)" />
            <Legend colour="#fbbf24" label="Intermediate (50-69%)" />
            <Legend colour="#34d399" label="Advanced (70-84%)" />
            <Legend colour="#fbbf24" label="Expert (85%+)" ring />
          </ul>
          <p className="text-muted-foreground">
            💡 Tip: Complete quizzes and explore materials to light up your knowledge tree! Future
            updates will show detailed topic breakdowns.
          </p>
        </div>
      </TreeCard>
    </div>
  );
}

function TreeCard({ description, children }: { description?: string; children: React.ReactNode }) {
  return (
    <Card>
      <CardHeader>
        <CardTitle>Knowledge Tree</CardTitle>
        {description && <CardDescription>{description}</CardDescription>}
      </CardHeader>
      <CardContent>{children}</CardContent>
    </Card>
  );
}

function Stat({ label, value }: { label: string; value: number | string }) {
  return (
    <div className="rounded-md bg-muted p-2">
      <dt className="text-xs text-muted-foreground">{label}</dt>
      <dd className="text-xl font-bold">{value}</dd>
    </div>
  );
}

function Legend({ colour, label, ring }: { colour: string; label: string; ring?: boolean }) {
  return (
    <li className="flex items-center gap-1">
      <span
        aria-hidden="true"
        className={cn('size-3 rounded-full', ring && 'ring-2 ring-yellow-600')}
        style={{ backgroundColor: colour }}
      />
      {label}
    </li>
  );
}
