/** The figures of the teacher's analytics section, from the lists the dashboard already holds. */
import type { Course, Enrollment, Material } from '@/hooks/types';

/** Title of the course with the highest count; ties go to the earlier course, none gives "/". */
function leader(courses: Course[], count: (course: Course) => number): string {
  let best: Course | null = null;
  let bestCount = -1;
  for (const course of courses) {
    const n = count(course);
    if (n > bestCount) {
      best = course;
      bestCount = n;
    }
  }
  return best ? best.title : '/';
}

export interface TeacherFigures {
  students: number;
  enrollments: number;
  averagePerCourse: number;
  mostStudents: string;
  mostMaterials: string;
  materials: number;
  courses: number;
  quizzes: number;
  activityRate: string;
}

export function teacherFigures(lists: {
  courses?: Course[];
  students?: unknown[];
  materials?: Material[];
  enrollments?: Enrollment[];
  quizzes?: unknown[];
}): TeacherFigures {
  const courses = lists.courses ?? [];
  const materials = lists.materials ?? [];
  const enrollments = lists.enrollments ?? [];
  const enrolledIn = (course: Course) =>
    enrollments.filter((e) => (e.course?.id ?? e.courseId) === course.id).length;
  const materialsOf = (course: Course) => materials.filter((m) => m.courseId === course.id).length;
  return {
    students: lists.students?.length ?? 0,
    enrollments: enrollments.length,
    averagePerCourse: courses.length ? Math.round(enrollments.length / courses.length) : 0,
    mostStudents: leader(courses, enrolledIn),
    mostMaterials: leader(courses, materialsOf),
    materials: materials.length,
    courses: courses.length,
    quizzes: lists.quizzes?.length ?? 0,
    activityRate:
      courses.length > 0 && enrollments.length > 0
        ? `${Math.round((enrollments.length / courses.length) * 100)}%`
        : '0%',
  };
}
