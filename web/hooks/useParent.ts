/** The parent portal's data: the students linked to the signed-in parent. */
import { useQuery } from '@tanstack/react-query';
import { getJson } from '@/hooks/http';

export interface LinkedStudent {
  id: string;
  name: string;
  email: string;
  gradeLevel?: string;
  avatar?: string;
  lastActive: string | null;
  progress: { overall: number; courses: number; assignments: number; quizzes: number };
  recentActivities: {
    id: string;
    type: string;
    description: string;
    timestamp: string;
    courseName?: string | null;
  }[];
  upcomingAssignments: {
    id: string;
    title: string;
    courseName: string;
    dueDate: string | null;
    status: 'pending' | 'overdue' | 'completed';
  }[];
}

export function useParentStudents(enabled: boolean) {
  return useQuery({
    queryKey: ['parent-students'],
    queryFn: () => getJson<LinkedStudent[]>('/api/parent/students', 'Failed to fetch students'),
    enabled,
  });
}
