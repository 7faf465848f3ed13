import { useLearningPath } from '@/hooks/useProgressViews';
import { cn } from '@/lib/utils';
import { OfflineEmpty, waitsForNetwork } from '@/components/student/offline-state';

/** The steps of the student's learning path under a named goal. */
export function StudyPathTimeline({ goal }: { goal: string }) {
  const query = useLearningPath();
  const { data, error, isPending } = query;
  return (
    <div className="space-y-3">
      <h4 className="font-semibold">Study Path{goal ? `: ${goal}` : ''}</h4>
      {waitsForNetwork(query) ? (
        <OfflineEmpty />
      ) : isPending ? (
        <p className="text-sm text-muted-foreground">Nalaganje načrta...</p>
      ) : error ? (
        <p role="alert" className="text-sm text-destructive">
          Napaka: {error.message}
        </p>
      ) : data.steps.length === 0 ? (
        <p className="text-sm text-muted-foreground">Ni korakov v načrtu.</p>
      ) : (
        <ol className="space-y-2">
          {data.steps.map((step) => {
            const fill = step.completed ? 100 : step.current ? 40 : 10;
            return (
              <li
                key={step.id}
                className={cn('rounded-md border p-3', step.current && 'border-2 border-primary')}
              >
                <p className="font-medium">{step.title}</p>
                {step.description && (
                  <p className="text-xs text-muted-foreground">{step.description}</p>
                )}
                <p className="text-xs">{step.estimatedTime ? `${step.estimatedTime} min` : '-'}</p>
                <div className="mt-1 h-1.5 rounded-full bg-muted">
                  <div
                    className={cn(
                      'h-full rounded-full',
                      step.completed ? 'bg-green-500' : 'bg-primary',
                    )}
                    style={{ width: `${fill}%` }}
                  />
                </div>
              </li>
            );
          })}
        </ol>
      )}
    </div>
  );
}
