import { FileText } from 'lucide-react';
import { useNavigate } from 'react-router';
import { BackButton, CourseAccess } from '@/components/student/courses/course-access';
import { Button } from '@/components/ui/button';
import { Card, CardContent } from '@/components/ui/card';
import { useMaterials } from '@/hooks';

/** The materials of one enrolled course. */
export function CourseMaterialsPage({ courseId }: { courseId: string | undefined }) {
  const navigate = useNavigate();
  const materials = useMaterials(courseId);
  const list = materials.isError ? [] : (materials.data ?? []);
  const base = `/dashboard/student/courses/${courseId}`;
  return (
    <CourseAccess
      courseId={courseId}
      loading={materials.isLoading}
      notEnrolledText="Niste vpisani v ta predmet"
    >
      {(course) => (
        <main className="mx-auto max-w-5xl space-y-6 p-4 md:p-8">
          <BackButton to={base} label="Nazaj na predmet" />
          <div className="space-y-1">
            <h1 className="text-2xl font-bold tracking-tight">Gradiva: {course.title}</h1>
            <p className="text-muted-foreground">Seznam vseh učnih gradiv</p>
          </div>
          {list.length === 0 ? (
            <p className="py-8 text-center text-muted-foreground">
              Za ta predmet še ni naloženih gradiv.
            </p>
          ) : (
            <ul className="space-y-3">
              {list.map((material) => (
                <li key={material.id}>
                  <Card className="py-4">
                    <CardContent className="flex items-center gap-3">
                      <FileText
                        aria-hidden="true"
                        className="size-5 shrink-0 text-muted-foreground"
                      />
                      <div className="min-w-0 flex-1">
                        <p className="truncate font-medium">{material.title}</p>
                        <p className="text-sm text-muted-foreground">{material.type}</p>
                      </div>
                      <Button
                        variant="outline"
                        size="sm"
                        aria-label={`Odpri: ${material.title}`}
                        onClick={() => navigate(`${base}/materials/${material.id}`)}
                      >
                        Odpri
                      </Button>
                    </CardContent>
                  </Card>
                </li>
              ))}
            </ul>
          )}
        </main>
      )}
    </CourseAccess>
  );
}
