import { Check, Play } from 'lucide-react';
import { useNavigate } from 'react-router';
import { SectionError } from '@/components/student/progress/section-error';
import { Badge } from '@/components/ui/badge';
import { Button } from '@/components/ui/button';
import { Card, CardContent, CardDescription, CardHeader, CardTitle } from '@/components/ui/card';
import { Progress } from '@/components/ui/progress';
import { Skeleton } from '@/components/ui/skeleton';
import { useLearningPath } from '@/hooks/useProgressViews';
import { cn } from '@/lib/utils';
import { OfflineEmpty, waitsForNetwork } from '@/components/student/offline-state';

const TITLE = 'Prilagodljiva učna pot';

export function difficultyLabel(difficulty: string | undefined) {
  if (difficulty === 'beginner') return { text: 'Začetnik', variant: 'secondary' as const };
  if (difficulty === 'intermediate') return { text: 'Srednja', variant: 'default' as const };
  return { text: 'Napredno', variant: 'destructive' as const };
}

/** The learning path as a list of steps; the position counts the completed steps. */
export function AdaptiveLearningPath({ courseId }: { courseId?: string }) {
  const query = useLearningPath(courseId);
  const navigate = useNavigate();
  const openCourse = (id?: string) => {
    if (id) void navigate(`/dashboard/student/courses/${id}`);
  };

  if (waitsForNetwork(query)) {
    return (
      <Card>
        <CardHeader>
          <CardTitle>{TITLE}</CardTitle>
        </CardHeader>
        <CardContent>
          <OfflineEmpty />
        </CardContent>
      </Card>
    );
  }
  if (query.isPending) {
    return (
      <Card>
        <CardHeader>
          <CardTitle>{TITLE}</CardTitle>
          <CardDescription>Nalaganje vaše personalizirane učne poti...</CardDescription>
        </CardHeader>
        <CardContent className="space-y-2">
          {[0, 1, 2].map((i) => (
            <Skeleton key={i} className="h-12 w-full" />
          ))}
        </CardContent>
      </Card>
    );
  }
  if (query.isError) {
    return (
      <Card>
        <CardHeader>
          <CardTitle>{TITLE}</CardTitle>
        </CardHeader>
        <CardContent>
          <SectionError
            message="Napaka pri nalaganju učne poti"
            onRetry={() => void query.refetch()}
          />
        </CardContent>
      </Card>
    );
  }
  const steps = query.data.steps ?? [];
  if (steps.length === 0) {
    return (
      <Card>
        <CardHeader>
          <CardTitle>{TITLE}</CardTitle>
        </CardHeader>
        <CardContent className="space-y-3">
          <p className="text-sm text-muted-foreground">
            Začnite z reševanjem testov za personalizirano pot
          </p>
          <Button>Začni z učenjem</Button>
        </CardContent>
      </Card>
    );
  }
  const done = steps.filter((s) => s.completed).length;
  return (
    <Card>
      <CardHeader>
        <CardTitle>{TITLE}</CardTitle>
        <CardDescription>
          Vaša personalizirana pot učenja na podlagi vaše uspešnosti
        </CardDescription>
      </CardHeader>
      <CardContent className="space-y-4">
        <div className="space-y-1">
          <div className="flex justify-between text-sm">
            <span>Napredek</span>
            <span data-testid="path-position">
              {done} od {steps.length} korakov
            </span>
          </div>
          <Progress value={(done / steps.length) * 100} aria-label="Napredek" />
        </div>
        <ol className="space-y-2">
          {steps.map((step, index) => {
            const badge = difficultyLabel(step.difficulty);
            return (
              <li
                key={step.id}
                className={cn(
                  'flex items-start gap-3 rounded-lg border p-3',
                  step.completed && 'border-green-600/40 bg-green-50 dark:bg-green-950/30',
                  step.current && 'border-blue-600/50 bg-blue-50 dark:bg-blue-950/30',
                  !step.completed && !step.current && 'text-muted-foreground',
                )}
              >
                <span className="flex size-7 shrink-0 items-center justify-center rounded-full border text-xs font-semibold">
                  {step.completed ? (
                    <Check aria-label="Opravljeno" className="size-4" />
                  ) : step.current ? (
                    <Play aria-label="Trenutni korak" className="size-4" />
                  ) : (
                    index + 1
                  )}
                </span>
                <div className="min-w-0 flex-1 space-y-1">
                  <div className="flex flex-wrap items-center gap-2">
                    <span className="font-medium text-foreground">{step.title}</span>
                    <Badge variant={badge.variant}>{badge.text}</Badge>
                  </div>
                  {step.description && <p className="text-sm">{step.description}</p>}
                  <p className="text-xs">{step.estimatedTime ?? 0} min</p>
                  {step.prerequisites && step.prerequisites.length > 0 && (
                    <p className="text-xs">Predpogoji: {step.prerequisites.join(', ')}</p>
                  )}
                </div>
                {step.current && (
                  <Button
                    size="sm"
                    disabled={!step.courseId}
                    onClick={() => openCourse(step.courseId)}
                  >
                    Začni
                  </Button>
                )}
              </li>
            );
          })}
        </ol>
      </CardContent>
    </Card>
  );
}
