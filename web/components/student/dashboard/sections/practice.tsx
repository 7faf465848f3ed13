import { ClipboardList, Trash2 } from 'lucide-react';
import { SectionHeading } from '@/components/student/dashboard/sections/section-heading';
import { FakeTestGenerator } from '@/components/student/fake-test-generator';
import { Flashcards } from '@/components/student/flashcards';
import { Badge } from '@/components/ui/badge';
import { Button } from '@/components/ui/button';
import { Card, CardContent, CardDescription, CardHeader, CardTitle } from '@/components/ui/card';
import { Progress } from '@/components/ui/progress';
import { SectionError } from '@/components/student/progress/section-error';
import { useOwnProfile } from '@/hooks/useProgressViews';
import { useAssignedTests, useDeleteAssignedTest, useFocusSessions } from '@/hooks/useStudyTools';
import { OfflineEmpty, waitsForNetwork } from '@/components/student/offline-state';

export function PracticeSection() {
  const assigned = useAssignedTests();
  const remove = useDeleteAssignedTest();
  const tests = assigned.data ?? [];

  return (
    <div className="space-y-6">
      <SectionHeading title="Vadba in testi" line="Izboljšajte svoje znanje s prakso" />
      <div className="grid items-start gap-6 lg:grid-cols-2 xl:grid-cols-3">
        <Card>
          <CardHeader>
            <CardTitle className="flex items-center gap-2">
              <ClipboardList aria-hidden="true" className="size-5 text-primary" />
              Dodeljene naloge
            </CardTitle>
            <CardDescription data-testid="assigned-count">
              {tests.length} nalog od AI Kestrin
            </CardDescription>
          </CardHeader>
          <CardContent className="space-y-2">
            {waitsForNetwork(assigned) ? (
              <OfflineEmpty />
            ) : assigned.isError ? (
              <SectionError
                message="Dodeljenih nalog ni bilo mogoče naložiti."
                onRetry={() => void assigned.refetch()}
              />
            ) : tests.length === 0 ? (
              <p className="text-sm text-muted-foreground">Nimate dodeljenih nalog.</p>
            ) : (
              tests.slice(0, 3).map((assignment) => (
                <div
                  key={assignment.id}
                  className="flex items-center justify-between gap-2 rounded-lg border p-3"
                >
                  <div className="min-w-0">
                    <p className="truncate text-sm font-medium">
                      {assignment.test.subject} - {assignment.test.topic}
                    </p>
                    <p className="text-xs text-muted-foreground">Razred: {assignment.test.grade}</p>
                  </div>
                  <div className="flex items-center gap-1">
                    <Badge>Novo</Badge>
                    <Button
                      variant="ghost"
                      size="icon"
                      title="Izbriši test"
                      aria-label="Izbriši test"
                      disabled={remove.isPending}
                      onClick={() => remove.mutate(assignment.id)}
                    >
                      <Trash2 aria-hidden="true" />
                    </Button>
                  </div>
                </div>
              ))
            )}
          </CardContent>
        </Card>

        <Card className="lg:col-span-1 xl:col-span-2">
          <CardHeader>
            <CardTitle>Flashcards</CardTitle>
            <CardDescription>Vadite s karticami</CardDescription>
          </CardHeader>
          <CardContent className="px-3 sm:px-6">
            <Flashcards />
          </CardContent>
        </Card>

        <Card className="hidden xl:flex">
          <CardHeader>
            <CardTitle>Napredek v vadbi</CardTitle>
            <CardDescription>Sledite svojemu izboljšanju</CardDescription>
          </CardHeader>
          <CardContent className="space-y-4">
            <PracticeFigures />
          </CardContent>
        </Card>

        <Card className="lg:col-span-2">
          <CardHeader>
            <CardTitle>Praktični testi</CardTitle>
            <CardDescription>Generirajte in rešujte praktične teste</CardDescription>
          </CardHeader>
          <CardContent className="px-3 sm:px-6">
            <FakeTestGenerator />
          </CardContent>
        </Card>
      </div>
    </div>
  );
}

/** The student's own practice record: graded tests, their average, and hours of focus. */
function PracticeFigures() {
  const profile = useOwnProfile();
  const sessions = useFocusSessions();
  if (waitsForNetwork(profile, sessions)) return <OfflineEmpty />;
  if (profile.isPending || sessions.isPending) {
    return <p className="text-sm text-muted-foreground">Nalaganje...</p>;
  }
  if (profile.isError || sessions.isError) {
    return (
      <SectionError
        message="Podatkov o vadbi ni bilo mogoče naložiti."
        onRetry={() => void Promise.all([profile.refetch(), sessions.refetch()])}
      />
    );
  }
  const minutes = sessions.data.reduce((sum, s) => sum + (s.completedAt ? s.duration : 0), 0);
  const hours = Math.round((minutes / 60) * 10) / 10;
  const taken = profile.data.completedQuizzes;
  return (
    <div className="space-y-4">
      <div className="flex justify-between text-sm">
        <span className="text-muted-foreground">Rešenih testov</span>
        <span className="font-semibold">{taken}</span>
      </div>
      <div className="space-y-1.5">
        <div className="flex justify-between text-sm">
          <span className="text-muted-foreground">Povprečni rezultat</span>
          <span className="font-semibold">
            {taken ? `${Math.round(profile.data.averageScore)}%` : '–'}
          </span>
        </div>
        {taken > 0 && (
          <Progress value={profile.data.averageScore} aria-label="Povprečni rezultat" />
        )}
      </div>
      <div className="flex justify-between text-sm">
        <span className="text-muted-foreground">Študijskih ur</span>
        <span className="font-semibold">{hours}</span>
      </div>
      {taken === 0 && (
        <p className="text-xs text-muted-foreground">Še niste rešili nobenega testa.</p>
      )}
    </div>
  );
}
