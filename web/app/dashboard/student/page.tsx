import { StudentDashboard } from '@/components/student/dashboard/student-dashboard';

export default function StudentDashboardPage() {
  return <StudentDashboard />;
}
