import { BookOpen, FileQuestion, TrendingUp } from 'lucide-react';
import { useNavigate } from 'react-router';
import {
  courseProgress,
  type CourseProgress,
  type DashboardEnrollment,
} from '@/components/student/dashboard/course-progress';
import { Alert, AlertDescription } from '@/components/ui/alert';
import { Button } from '@/components/ui/button';
import { Card, CardContent, CardDescription, CardHeader, CardTitle } from '@/components/ui/card';
import { Progress } from '@/components/ui/progress';
import { SectionError } from '@/components/student/progress/section-error';
import { useEnrollments, useOwnProfile, useProgress } from '@/hooks';

export function OverviewSection({ onSectionChange }: { onSectionChange: (id: string) => void }) {
  const enrollments = useEnrollments();
  const progress = useProgress();
  const navigate = useNavigate();

  if (enrollments.isError || progress.isError) {
    return (
      <Alert variant="destructive">
        <AlertDescription>
          Prišlo je do napake pri nalaganju podatkov. Prosimo, poskusite znova kasneje.
        </AlertDescription>
      </Alert>
    );
  }

  const list = (enrollments.data ?? []) as unknown as DashboardEnrollment[];
  const progressList = progress.data as CourseProgress[] | undefined;

  return (
    <div className="grid gap-6 lg:grid-cols-2">
      {list.length > 0 && (
        <Card>
          <CardHeader>
            <CardTitle className="flex items-center gap-2">
              <BookOpen aria-hidden="true" className="size-5 text-primary" />
              Moji predmeti
            </CardTitle>
            <CardDescription>Nadaljujte z učenjem</CardDescription>
          </CardHeader>
          <CardContent className="space-y-4">
            {list.slice(0, 3).map((enrollment) => {
              const percent = courseProgress(progressList, enrollment.course.id);
              return (
                <div key={enrollment.id} className="space-y-2 rounded-lg border p-3">
                  <div className="flex items-center justify-between gap-2">
                    <p className="font-medium">{enrollment.course.title}</p>
                    <span className="text-sm text-muted-foreground">{percent}%</span>
                  </div>
                  <Progress
                    value={percent}
                    className="h-1.5"
                    aria-label={enrollment.course.title}
                  />
                  <Button
                    size="sm"
                    onClick={() => navigate(`/dashboard/student/courses/${enrollment.course.id}`)}
                  >
                    Začni učenje
                  </Button>
                </div>
              );
            })}
          </CardContent>
        </Card>
      )}
      <OwnFigures />
      <Card>
        <CardHeader>
          <CardTitle className="flex items-center gap-2">
            <FileQuestion aria-hidden="true" className="size-5 text-primary" />
            Hitri praktični test
          </CardTitle>
          <CardDescription>Generirajte test za vajo</CardDescription>
        </CardHeader>
        <CardContent className="space-y-4">
          <p className="text-sm text-muted-foreground">
            Za boljše možnosti in zgodovino testov pojdite v sekcijo Vadba.
          </p>
          <Button onClick={() => onSectionChange('practice')}>Pojdi na Vadba</Button>
        </CardContent>
      </Card>
    </div>
  );
}

/** The student's own recorded figures: points, the current streak and the graded tests. */
function OwnFigures() {
  const profile = useOwnProfile();
  if (profile.isPending) return null;
  return (
    <Card data-testid="own-figures">
      <CardHeader>
        <CardTitle className="flex items-center gap-2">
          <TrendingUp aria-hidden="true" className="size-5 text-primary" />
          Moj napredek
        </CardTitle>
        <CardDescription>Vaše zabeležene učne dejavnosti</CardDescription>
      </CardHeader>
      <CardContent>
        {profile.isError ? (
          <SectionError
            message="Podatkov o napredku ni bilo mogoče naložiti."
            onRetry={() => void profile.refetch()}
          />
        ) : (
          <>
            <dl className="grid grid-cols-3 gap-3 text-center">
              <Figure label="Točke" value={profile.data.totalPoints} />
              <Figure label="Dni zapored" value={profile.data.currentStreak} />
              <Figure label="Rešeni testi" value={profile.data.completedQuizzes} />
            </dl>
            {profile.data.totalPoints === 0 && (
              <p className="mt-3 text-sm text-muted-foreground">
                Še ni zabeleženih dejavnosti. Ponovite kartice, rešite test ali začnite fokus sejo.
              </p>
            )}
          </>
        )}
      </CardContent>
    </Card>
  );
}

function Figure({ label, value }: { label: string; value: number }) {
  return (
    <div className="rounded-md bg-muted p-2">
      <dt className="text-xs text-muted-foreground">{label}</dt>
      <dd className="text-2xl font-bold" data-testid={`own-${label}`}>
        {value}
      </dd>
    </div>
  );
}
