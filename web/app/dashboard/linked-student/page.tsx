import { LinkedStudentDashboard } from '@/components/linked-student/linked-student-dashboard';

export default function LinkedStudentDashboardPage() {
  return <LinkedStudentDashboard />;
}
