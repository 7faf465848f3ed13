import { BookOpen, Bot, HelpCircle } from 'lucide-react';
import type { ReactNode } from 'react';
import { useNavigate } from 'react-router';
import { BackButton, CourseAccess } from '@/components/student/courses/course-access';
import { Card, CardDescription, CardHeader, CardTitle } from '@/components/ui/card';

/** One enrolled course: its materials, the AI tutor and questions. */
export function CoursePage({ courseId }: { courseId: string | undefined }) {
  const navigate = useNavigate();
  const materials = `/dashboard/student/courses/${courseId}/materials`;
  return (
    <CourseAccess courseId={courseId} notEnrolledText="Predmet ni bil najden">
      {(course) => (
        <main className="mx-auto max-w-5xl space-y-6 p-4 md:p-8">
          <BackButton to="/dashboard/student" label="Nazaj" />
          <div className="space-y-1">
            <h1 className="text-2xl font-bold tracking-tight">{course.title}</h1>
            {course.description && <p className="text-muted-foreground">{course.description}</p>}
          </div>
          <div className="grid gap-4 md:grid-cols-3">
            <ActionCard
              icon={<BookOpen aria-hidden="true" />}
              title="Učna gradiva"
              line="Preglejte vsa gradiva za ta predmet"
              onOpen={() => navigate(materials)}
            />
            {/* The tutor and questions work on a material: both lead to the list to pick one. */}
            <ActionCard
              icon={<Bot aria-hidden="true" />}
              title="AI Tutor"
              line="Interaktivno učenje z AI pomočnikom"
              onOpen={() => navigate(materials)}
            />
            <ActionCard
              icon={<HelpCircle aria-hidden="true" />}
              title="Vprašanja"
              line="Postavite vprašanje o snovi"
              onOpen={() => navigate(materials)}
            />
          </div>
          <section className="space-y-2">
            <h2 className="text-lg font-semibold">Zadnje aktivnosti</h2>
            <p className="text-sm text-muted-foreground">
              Tukaj bodo prikazane vaše zadnje aktivnosti pri tem predmetu.
            </p>
          </section>
        </main>
      )}
    </CourseAccess>
  );
}

function ActionCard({
  icon,
  title,
  line,
  onOpen,
}: {
  icon: ReactNode;
  title: string;
  line: string;
  onOpen: () => void;
}) {
  return (
    <button type="button" onClick={onOpen} className="text-left">
      <Card className="h-full transition-colors hover:bg-accent">
        <CardHeader>
          <CardTitle className="flex items-center gap-2 text-base">
            {icon}
            {title}
          </CardTitle>
          <CardDescription>{line}</CardDescription>
        </CardHeader>
      </Card>
    </button>
  );
}
