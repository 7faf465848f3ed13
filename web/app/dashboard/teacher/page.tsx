import { TeacherDashboard } from '@/components/teacher/teacher-dashboard';

export default function TeacherDashboardPage() {
  return <TeacherDashboard />;
}
