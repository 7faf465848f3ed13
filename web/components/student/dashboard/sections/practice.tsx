import { ClipboardList, Trash2 } from 'lucide-react';
import { SectionHeading } from '@/components/student/dashboard/sections/section-heading';
import { FakeTestGenerator } from '@/components/student/fake-test-generator';
import { Flashcards } from '@/components/student/flashcards';
import { Badge } from '@/components/ui/badge';
import { Button } from '@/components/ui/button';
import { Card, CardContent, CardDescription, CardHeader, CardTitle } from '@/components/ui/card';
import { Progress } from '@/components/ui/progress';
import { useAssignedTests, useDeleteAssignedTest } from '@/hooks/useStudyTools';

const PRACTICE_FIGURES = [
  { label: 'Rešenih testov', value: '12', bar: 75 },
  { label: 'Povprečni rezultat', value: '85%', bar: 85 },
  { label: 'Študijskih ur', value: '24', bar: 60 },
];

export function PracticeSection() {
  const assigned = useAssignedTests();
  const remove = useDeleteAssignedTest();
  const tests = assigned.isError ? [] : (assigned.data ?? []);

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
            {tests.length === 0 ? (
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
            {PRACTICE_FIGURES.map(({ label, value, bar }) => (
              <div key={label} className="space-y-1.5">
                <div className="flex justify-between text-sm">
                  <span className="text-muted-foreground">{label}</span>
                  <span className="font-semibold">{value}</span>
                </div>
                <Progress value={bar} aria-label={label} />
              </div>
            ))}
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
