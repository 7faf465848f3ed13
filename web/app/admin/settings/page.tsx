import { AdminDashboard } from '@/components/admin/admin-dashboard';
import { AdminGate } from '@/components/admin/admin-gate';

export default function AdminSettingsPage() {
  return (
    <AdminGate>
      <AdminDashboard initialSection="settings" />
    </AdminGate>
  );
}
