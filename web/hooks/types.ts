/** Client views of the stored records, as the JSON API answers them (dates as ISO 8601 texts). */

export interface CourseRef {
  id: string;
  title: string;
}

export interface Course {
  id: string;
  title: string;
  description: string | null;
  teacherId: string;
  createdAt: string;
  updatedAt: string;
  [field: string]: unknown;
}

export interface Enrollment {
  id: string;
  courseId: string;
  studentId: string;
  enrolledAt?: string;
  status?: string;
  notes?: string | null;
  /** Teachers' lists embed the course and the student. */
  course?: CourseRef | null;
  student?: { id: string; name: string | null; email: string } | null;
  [field: string]: unknown;
}

export interface Student {
  id: string;
  email: string;
  name: string | null;
  createdAt: string;
}

export interface StudentProfile {
  id: string;
  studentId: string;
  totalStudyTime: number;
  completedQuizzes: number;
  averageScore: number;
  learningStreak: number;
  lastActivity: string | null;
  strengths: string[];
  weaknesses: string[];
  studyGoals: string[];
  preferredStudyTime: string | null;
  student: { id: string; name: string | null; email: string; createdAt: string };
}

export interface StudentMaterial {
  id: string;
  title: string;
  type: string;
  url?: string;
  content?: string;
  courseId: string;
  teacherId: string;
  studentId: string;
  createdAt: string;
  course?: CourseRef;
}

export interface Material extends Omit<StudentMaterial, 'studentId'> {
  studentId?: string;
  completed?: boolean;
}

export interface Quiz {
  id: string;
  title: string;
  /** The question list serialised as one JSON text. */
  questions: string;
  courseId: string;
  teacherId: string;
  createdAt: string;
  course: CourseRef;
}

export interface CurrentUser {
  id: string;
  email: string;
  name: string | null;
  role: 'STUDENT' | 'TEACHER' | 'PARENT' | 'ADMIN';
  createdAt: string;
  updatedAt: string;
  teacherId: string | null;
  parentId: string | null;
}
