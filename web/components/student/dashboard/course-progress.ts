/** Enrolments and course progress as the dashboard reads them. */

export interface DashboardEnrollment {
  id: string;
  course: { id: string; title: string; description?: string | null };
  enrolledAt: string;
  status: string;
  notes?: string;
}

export interface CourseProgress {
  courseId: string;
  progress: number;
}

/** The first entry with the course's id wins; a course without one is at 0. */
export function courseProgress(progress: CourseProgress[] | undefined, courseId: string) {
  return progress?.find((entry) => entry.courseId === courseId)?.progress ?? 0;
}
