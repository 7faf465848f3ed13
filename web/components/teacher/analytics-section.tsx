import { SectionHeading } from '@/components/student/dashboard/sections/section-heading';
import { teacherFigures } from '@/components/teacher/analytics';
import { Card, CardContent, CardDescription, CardHeader, CardTitle } from '@/components/ui/card';
import { useCourses, useEnrollments, useMaterials, useQuizzes, useStudents } from '@/hooks';

function Figure({ label, value }: { label: string; value: string | number }) {
  return (
    <div className="flex items-center justify-between gap-3 text-sm">
      <span className="text-muted-foreground">{label}</span>
      <span className="truncate font-semibold">{value}</span>
    </div>
  );
}

/** Class figures from the shared lists; a list that failed to load counts as empty. */
export function AnalyticsSection() {
  const figures = teacherFigures({
    courses: useCourses().data,
    students: useStudents().data,
    materials: useMaterials().data,
    enrollments: useEnrollments().data,
    quizzes: useQuizzes().data,
  });
  return (
    <div className="space-y-6">
      <SectionHeading title="Analitika" line="Sledite napredku učencev in učinkovitosti tečajev" />
      <div className="grid gap-4 md:grid-cols-2 xl:grid-cols-3">
        <Card>
          <CardHeader>
            <CardTitle>Statistika učencev</CardTitle>
            <CardDescription>Pregled aktivnosti učencev</CardDescription>
          </CardHeader>
          <CardContent className="space-y-2">
            <Figure label="Aktivni učenci" value={figures.students} />
            <Figure label="Skupni vpisi" value={figures.enrollments} />
            <Figure label="Povprečno na tečaj" value={figures.averagePerCourse} />
          </CardContent>
        </Card>
        <Card>
          <CardHeader>
            <CardTitle>Učinkovitost tečajev</CardTitle>
            <CardDescription>Analiza uspešnosti tečajev</CardDescription>
          </CardHeader>
          <CardContent className="space-y-2">
            <Figure label="Največ učencev" value={figures.mostStudents} />
            <Figure label="Največ gradiv" value={figures.mostMaterials} />
            <Figure label="Skupaj gradiv" value={figures.materials} />
          </CardContent>
        </Card>
        <Card className="hidden xl:block">
          <CardHeader>
            <CardTitle>Sistemski pregled</CardTitle>
            <CardDescription>Celotna platforma na pogled</CardDescription>
          </CardHeader>
          <CardContent className="space-y-2">
            <Figure label="Aktivni tečaji" value={figures.courses} />
            <Figure label="Aktivni kvizi" value={figures.quizzes} />
            <Figure label="Stopnja aktivnosti" value={figures.activityRate} />
          </CardContent>
        </Card>
      </div>
    </div>
  );
}
