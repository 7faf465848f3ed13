import { ParentPortal } from '@/components/parent/parent-portal';

export default function ParentPortalPage() {
  return <ParentPortal />;
}
