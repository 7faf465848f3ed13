import { BookOpen, Plus } from 'lucide-react';
import { useState } from 'react';
import { SectionHeading } from '@/components/student/dashboard/sections/section-heading';
import {
  CourseDetailDialog,
  CreateCourseDialog,
  EditCourseDialog,
  withContent,
} from '@/components/teacher/course-dialogs';
import { CoursePage } from '@/components/teacher/course-page';
import { Button } from '@/components/ui/button';
import { Card, CardContent } from '@/components/ui/card';
import { useCourses, useEnrollments } from '@/hooks';

export function CoursesSection() {
  const courses = useCourses();
  const enrollments = useEnrollments();
  const [chosen, setChosen] = useState<string | null>(null);

  if (chosen) {
    const course = courses.data?.find((c) => c.id === chosen);
    return (
      <div className="space-y-4">
        <Button variant="ghost" onClick={() => setChosen(null)}>
          ← Nazaj na seznam tečajev
        </Button>
        {course ? <CoursePage course={course} /> : <p>Tečaj ni najden.</p>}
      </div>
    );
  }

  const list = (courses.data ?? []).map(withContent);
  const enrolledIn = (id: string) =>
    (enrollments.data ?? []).filter((e) => (e.course?.id ?? e.courseId) === id).length;

  return (
    <div className="space-y-6">
      <div className="flex flex-wrap items-end justify-between gap-3">
        <SectionHeading title="Tečaji" line="Upravljajte svoje učne tečaje" />
        <CreateCourseDialog>
          <Button>
            <Plus aria-hidden="true" />
            Nov tečaj
          </Button>
        </CreateCourseDialog>
      </div>
      {courses.isLoading ? (
        <p className="text-sm text-muted-foreground">Nalaganje ...</p>
      ) : list.length === 0 ? (
        <Card>
          <CardContent className="flex flex-col items-center gap-2 p-8 text-center">
            <BookOpen aria-hidden="true" className="size-8 text-muted-foreground" />
            <p className="font-semibold">Ni tečajev</p>
            <p className="text-sm text-muted-foreground">Začnite z ustvarjanjem prvega tečaja</p>
            <CreateCourseDialog>
              <Button>Ustvari prvi tečaj</Button>
            </CreateCourseDialog>
          </CardContent>
        </Card>
      ) : (
        <div className="grid gap-4 md:grid-cols-2 xl:grid-cols-3">
          {list.map((course) => (
            <Card
              key={course.id}
              className="cursor-pointer transition-colors hover:bg-accent/40"
              onClick={() => setChosen(course.id)}
              data-testid="course-card"
            >
              <CardContent className="space-y-3 p-4">
                <h3 className="line-clamp-2 font-semibold">{course.title}</h3>
                <p className="line-clamp-2 text-sm text-muted-foreground">{course.description}</p>
                <div className="grid grid-cols-3 gap-2 text-center text-xs">
                  <Counter label="Gradiv" value={course.materials.length} />
                  <Counter label="Kvizi" value={course.quizzes.length} />
                  <Counter label="Učencev" value={enrolledIn(course.id)} />
                </div>
                {/* The buttons open only their dialogs, never the course page. */}
                <div className="flex gap-2" onClick={(event) => event.stopPropagation()}>
                  <EditCourseDialog course={course}>
                    <Button variant="outline" size="sm">
                      Uredi
                    </Button>
                  </EditCourseDialog>
                  <CourseDetailDialog course={course}>
                    <Button variant="outline" size="sm">
                      Ogled
                    </Button>
                  </CourseDetailDialog>
                </div>
              </CardContent>
            </Card>
          ))}
        </div>
      )}
    </div>
  );
}

function Counter({ label, value }: { label: string; value: number }) {
  return (
    <div className="rounded-md bg-muted p-2">
      <p className="text-base font-bold">{value}</p>
      <p className="text-muted-foreground">{label}</p>
    </div>
  );
}
