import { AdminDashboard } from '@/components/admin/admin-dashboard';
import { AdminGate } from '@/components/admin/admin-gate';

export default function AdminUsersPage() {
  return (
    <AdminGate>
      <AdminDashboard initialSection="users" />
    </AdminGate>
  );
}
