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
export const AIQueryStreamingClient = (_: {
  onQuery: (query: string) => Promise<Response>;
  placeholder: string;
}) => <EmptySlot name="AIQueryStreamingClient" className="min-h-48" />;
export const AIChatHistory = () => <EmptySlot name="AIChatHistory" />;
export const AISettings = (_: { userId: string; userType: 'student'; onSave: () => void }) => (
  <EmptySlot name="AISettings" />
);
export { CreateStudentMaterialDialog } from '@/components/teacher/create-material-dialog';

// Tools.
export const VideoNotes = () => <EmptySlot name="VideoNotes" />;
export const VoiceInputOutput = () => <EmptySlot name="VoiceInputOutput" />;

// Community.
export const SocialSection = (_: { session: unknown }) => (
  <EmptySlot name="SocialSection" className="min-h-64" />
);
