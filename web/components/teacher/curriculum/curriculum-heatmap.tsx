import { Card, CardContent, CardDescription, CardHeader, CardTitle } from '@/components/ui/card';

export interface HeatmapCell {
  competency: string;
  coverage: number;
}

/** Coverage bands: green from 0.75, yellow from 0.5, orange from 0.25, red below. */
export function coverageColour(coverage: number): string {
  if (coverage >= 0.75) return 'bg-green-500';
  if (coverage >= 0.5) return 'bg-yellow-400';
  if (coverage >= 0.25) return 'bg-orange-400';
  return 'bg-red-500';
}

/** How completely each unit of the plan is prepared, as coloured cells. */
export function CurriculumHeatmap({ data }: { data?: HeatmapCell[] }) {
  return (
    <Card>
      <CardHeader>
        <CardTitle>Curriculum Heatmap</CardTitle>
        <CardDescription>
          How completely each unit is planned: objectives, dates, materials and quizzes
        </CardDescription>
      </CardHeader>
      <CardContent>
        {!data ? (
          <p className="text-sm text-muted-foreground">Shown once the units have loaded.</p>
        ) : data.length === 0 ? (
          <p className="text-sm text-muted-foreground">
            Add units to see how completely each one is planned.
          </p>
        ) : (
          <ul className="grid gap-3 sm:grid-cols-2 lg:grid-cols-3">
            {data.map((cell, i) => (
              <li key={`${cell.competency}-${i}`} className="space-y-1 rounded-md border p-3">
                <div className="h-2 w-full rounded bg-muted">
                  <div
                    className={`h-2 rounded ${coverageColour(cell.coverage)}`}
                    style={{ width: `${Math.round(cell.coverage * 100)}%` }}
                  />
                </div>
                <p className="text-sm font-medium break-words">{cell.competency}</p>
                <p className="text-xs text-muted-foreground">
                  {Math.round(cell.coverage * 100)}% coverage
                </p>
              </li>
            ))}
          </ul>
        )}
      </CardContent>
    </Card>
  );
}
