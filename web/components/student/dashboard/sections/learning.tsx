import { BookOpen, FolderOpen, GraduationCap } from 'lucide-react';
import { useNavigate } from 'react-router';
import {
  courseProgress,
  type CourseProgress,
  type DashboardEnrollment,
} from '@/components/student/dashboard/course-progress';
import { CourseInvitations } from '@/components/student/dashboard/course-invitations';
import { SectionHeading } from '@/components/student/dashboard/sections/section-heading';
import { AdaptiveLearningPath } from '@/components/adaptive-learning/adaptive-learning-path';
import { SectionError } from '@/components/student/progress/section-error';
import { Badge } from '@/components/ui/badge';
import { Button } from '@/components/ui/button';
import { Card, CardContent, CardDescription, CardHeader, CardTitle } from '@/components/ui/card';
import { Progress } from '@/components/ui/progress';
import { Skeleton } from '@/components/ui/skeleton';
import { useEnrollments, useProgress } from '@/hooks';
import { OfflineEmpty, waitsForNetwork } from '@/components/student/offline-state';

export function LearningSection() {
  const enrollments = useEnrollments();
  const progress = useProgress();
  const navigate = useNavigate();

  if (enrollments.isLoading || progress.isLoading) {
    return (
      <div className="space-y-4" data-testid="learning-loading">
        <Skeleton className="h-8 w-48" />
        <Skeleton className="h-4 w-72" />
        <div className="grid gap-4 md:grid-cols-2">
          {[0, 1, 2, 3].map((key) => (
            <Skeleton key={key} className="h-40" />
          ))}
        </div>
      </div>
    );
  }

  const list = (enrollments.data ?? []) as unknown as DashboardEnrollment[];
  const progressList = progress.isError ? [] : (progress.data as CourseProgress[] | undefined);
  const open = (path: string) => navigate(path);

  return (
    <div className="space-y-6">
      <SectionHeading title="Moji predmeti" line="Dostopajte do učnih gradiv in vsebin" />
      <CourseInvitations />
      <AdaptiveLearningPath />
      {enrollments.isError ? (
        <SectionError
          message="Predmetov ni bilo mogoče naložiti."
          onRetry={() => void Promise.all([enrollments.refetch(), progress.refetch()])}
        />
      ) : waitsForNetwork(enrollments) ? (
        <OfflineEmpty />
      ) : list.length === 0 ? (
        <div className="flex flex-col items-center gap-3 py-12 text-center">
          <span className="flex size-16 items-center justify-center rounded-full bg-muted">
            <GraduationCap aria-hidden="true" className="size-8 text-muted-foreground" />
          </span>
          <p className="text-muted-foreground">Nimate še nobenih predmetov.</p>
        </div>
      ) : (
        <div className="grid gap-4 md:grid-cols-2">
          {list.map((enrollment) => {
            const courseId = enrollment.course.id;
            const percent = courseProgress(progressList, courseId);
            return (
              <Card
                key={enrollment.id}
                className="cursor-pointer transition-shadow hover:shadow-md"
                onClick={() => open(`/dashboard/student/courses/${courseId}`)}
              >
                <CardHeader>
                  <div className="flex items-start justify-between gap-2">
                    <CardTitle>{enrollment.course.title}</CardTitle>
                    <Badge variant={percent === 100 ? 'default' : 'secondary'}>
                      {percent === 100 ? 'Opravljeno' : 'V teku'}
                    </Badge>
                  </div>
                  {enrollment.course.description && (
                    <CardDescription>{enrollment.course.description}</CardDescription>
                  )}
                </CardHeader>
                <CardContent className="space-y-3">
                  <div className="flex justify-between text-sm">
                    <span className="text-muted-foreground">Napredek</span>
                    <span className="font-medium">{percent}%</span>
                  </div>
                  <Progress value={percent} aria-label={enrollment.course.title} />
                  <div className="flex gap-2">
                    <Button
                      variant="outline"
                      size="sm"
                      onClick={(event) => {
                        event.stopPropagation();
                        open(`/dashboard/student/courses/${courseId}/materials`);
                      }}
                    >
                      <FolderOpen aria-hidden="true" />
                      Gradiva
                    </Button>
                    <Button
                      size="sm"
                      onClick={(event) => {
                        event.stopPropagation();
                        open(`/dashboard/student/courses/${courseId}`);
                      }}
                    >
                      <BookOpen aria-hidden="true" />
                      Učenje
                    </Button>
                  </div>
                </CardContent>
              </Card>
            );
          })}
        </div>
      )}
    </div>
  );
}
