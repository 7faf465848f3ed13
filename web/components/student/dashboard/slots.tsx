/**
 * Places on the student dashboard that later work fills. Until then each renders nothing: an empty
 * place is honest, a box naming a component is not.
 */
import type { ReactNode } from 'react';

interface SlotProps {
  /** The component that will fill this place. */
  name: string;
  className?: string;
  compact?: boolean;
  children?: ReactNode;
}

export function EmptySlot(_: SlotProps) {
  return null;
}

// Header (wide screens).
export { GlobalSearch } from '@/components/navigation/global-search';
export { NotificationDropdown } from '@/components/navigation/notification-dropdown';

// AI assistant.
export { CreateStudentMaterialDialog } from '@/components/teacher/create-material-dialog';

// Tools.
export const VideoNotes = () => <EmptySlot name="VideoNotes" />;

// Community.
export { SocialSection } from '@/components/community/social-section';
