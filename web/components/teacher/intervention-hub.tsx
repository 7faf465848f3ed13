import { Radar } from 'lucide-react';
import { Button } from '@/components/ui/button';
import { useAssignRemedial, useRiskRadar } from '@/hooks/useTeacherInsights';

/** The course's at-risk students ("Risk Radar") and remedial work for one of them or for all. */
export function InterventionHub({ courseId }: { courseId: string }) {
  const radar = useRiskRadar(courseId);
  const remedial = useAssignRemedial(courseId);
  const busy = remedial.isPending || radar.isFetching;

  const assign = async (studentId?: string) => {
    try {
      await remedial.mutateAsync(studentId);
    } catch (error) {
      console.error('Failed to assign remedial', error);
    }
  };

  const entries = radar.data ?? [];
  return (
    <section
      className="space-y-3 rounded-lg border p-4"
      aria-labelledby="risk-radar-title"
      data-testid="intervention-hub"
    >
      <h3 id="risk-radar-title" className="flex items-center gap-2 font-semibold">
        <Radar aria-hidden="true" className="size-4" />
        Center za intervencijo — Risk Radar
      </h3>
      {radar.isPending ? (
        <p className="text-sm text-muted-foreground">Nalaganje...</p>
      ) : radar.isError ? (
        <p role="alert" className="text-sm text-red-600">
          Tveganih učencev ni bilo mogoče naložiti.
        </p>
      ) : entries.length === 0 ? (
        <p className="text-sm text-muted-foreground">Ni zaznanih tveganih učencev.</p>
      ) : (
        <>
          <ul className="space-y-2">
            {entries.map((entry) => (
              <li
                key={entry.studentId}
                className="flex flex-wrap items-center justify-between gap-2 rounded-md bg-muted/50 p-2 text-sm"
              >
                <div className="min-w-0">
                  <p className="font-medium">{entry.name || entry.studentId}</p>
                  <p className="text-xs text-muted-foreground">
                    Avg score: {entry.avgScore ?? '-'} — Activity drop:{' '}
                    {entry.activityDrop ? 'yes' : 'no'}
                  </p>
                  {entry.reason && <p className="text-xs">{entry.reason}</p>}
                </div>
                <Button
                  size="sm"
                  variant="outline"
                  disabled={busy}
                  onClick={() => void assign(entry.studentId)}
                >
                  Dodeli remedial
                </Button>
              </li>
            ))}
          </ul>
          <Button size="sm" disabled={busy} onClick={() => void assign()}>
            Dodeli remedial vsem tveganim
          </Button>
        </>
      )}
      {remedial.isError && (
        <p role="alert" className="text-sm text-red-600">
          Dodatnega dela ni bilo mogoče dodeliti.
        </p>
      )}
      {remedial.isSuccess && (
        <p role="status" className="text-sm text-green-700">
          {remedial.data.assigned > 0
            ? `Dodatno delo dodeljeno (${remedial.data.assigned}).`
            : 'Dodatno delo je danes že dodeljeno.'}
        </p>
      )}
    </section>
  );
}
