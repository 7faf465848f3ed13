import { ArrowLeft } from 'lucide-react';
import type { ReactNode } from 'react';
import { Navigate, useNavigate } from 'react-router';
import { PageLoading } from '@/components/page-loading';
import { useSession } from '@/components/session-provider';
import type { DashboardEnrollment } from '@/components/student/dashboard/course-progress';
import { Button } from '@/components/ui/button';
import { useEnrollments } from '@/hooks';

/**
 * The guard of the course pages: loading, sign-in, and the student's enrolment in the course.
 * Renders `children` with the enrolled course.
 */
export function CourseAccess({
  courseId,
  loading = false,
  notEnrolledText,
  children,
}: {
  courseId: string | undefined;
  loading?: boolean;
  notEnrolledText: string;
  children: (course: DashboardEnrollment['course']) => ReactNode;
}) {
  const { data: session, status } = useSession();
  const enrollments = useEnrollments();
  if (!courseId || status === 'loading' || (session && (enrollments.isLoading || loading))) {
    return <PageLoading label="Nalaganje..." />;
  }
  if (!session) return <Navigate to="/login" replace />;
  const list = (enrollments.isError
    ? []
    : (enrollments.data ?? [])) as unknown as DashboardEnrollment[];
  const enrollment = list.find((entry) => entry.course?.id === courseId);
  if (!enrollment) return <NotEnrolled text={notEnrolledText} />;
  return <>{children(enrollment.course)}</>;
}

function NotEnrolled({ text }: { text: string }) {
  const navigate = useNavigate();
  return (
    <main className="mx-auto flex min-h-svh max-w-md flex-col items-center justify-center gap-4 p-6 text-center">
      <h1 className="text-xl font-semibold">{text}</h1>
      <Button onClick={() => navigate('/dashboard/student')}>Nazaj na nadzorno ploščo</Button>
    </main>
  );
}

export function BackButton({ to, label }: { to: string; label: string }) {
  const navigate = useNavigate();
  return (
    <Button variant="ghost" size="sm" onClick={() => navigate(to)}>
      <ArrowLeft aria-hidden="true" />
      {label}
    </Button>
  );
}
