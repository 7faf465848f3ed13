/**
 * Places on the student dashboard that later work fills: each renders a clearly marked empty frame
 * (`data-slot` names the component that replaces it), so the section layout around it is final.
 */
import { Construction } from 'lucide-react';
import type { ReactNode } from 'react';
import { cn } from '@/lib/utils';

interface SlotProps {
  /** The component that will fill this place. */
  name: string;
  className?: string;
  compact?: boolean;
  children?: ReactNode;
}

export function EmptySlot({ name, className, compact = false, children }: SlotProps) {
  return (
    <div
      data-slot={name}
      className={cn(
        'flex flex-col items-center justify-center gap-1 rounded-lg border border-dashed bg-muted/30 text-center text-muted-foreground',
        compact ? 'px-3 py-2 text-xs' : 'min-h-28 p-4 text-sm',
        className,
      )}
    >
      {!compact && <Construction aria-hidden="true" className="size-5" />}
      <span className="font-medium">{name}</span>
      {!compact && <span className="text-xs">V pripravi</span>}
      {children}
    </div>
  );
}

// Header (wide screens).
export const GlobalSearch = () => (
  <EmptySlot name="GlobalSearch" compact className="hidden xl:flex" />
);
export const NotificationDropdown = () => <EmptySlot name="NotificationDropdown" compact />;

// Learning.
export const AdaptiveLearningPath = () => <EmptySlot name="AdaptiveLearningPath" />;

// Progress.
export const KnowledgeHeatmap = (_: { studentId: string }) => <EmptySlot name="KnowledgeHeatmap" />;
export const StudyPathTimeline = (_: { goal: string }) => <EmptySlot name="StudyPathTimeline" />;
export const GlobalRankWidget = (_: { studentId: string }) => <EmptySlot name="GlobalRankWidget" />;
export const GamificationDashboard = (_: { studentId: string }) => (
  <EmptySlot name="GamificationDashboard" />
);

// Analytics.
export const ProgressChart = (_: { data: unknown; isLoading: boolean }) => (
  <EmptySlot name="ProgressChart" />
);
export const LearningSuggestions = (_: { suggestions: unknown[]; isLoading: boolean }) => (
  <EmptySlot name="LearningSuggestions" />
);
export const WeaknessAnalysisChart = () => <EmptySlot name="WeaknessAnalysisChart" />;
export const PeerComparison = (_: { data: unknown; isLoading: boolean }) => (
  <EmptySlot name="PeerComparison" />
);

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
