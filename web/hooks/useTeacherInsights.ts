/** How the teacher's students are doing, and the nudges and remedial work that act on it. */
import { useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import { fixed, getJson, send, serverFirstTolerant, withQuery } from '@/hooks/http';

export type Priority = 'high' | 'medium' | 'low';
export type RiskSignal = 'overdue-tasks' | 'activity-drop' | 'low-score';

export interface StrugglingStudent {
  id: string;
  name: string;
  course: string;
  issue: string;
  performance: number | null;
  lastActivity: string;
  suggestedAction: string;
  priority: Priority | string;
  signals?: RiskSignal[];
}

export interface NudgeTemplate {
  id: string;
  title: string;
  message: string;
  type: 'encouragement' | 'reminder' | 'intervention' | string;
}

export interface RiskEntry {
  studentId: string;
  name?: string;
  avgScore?: number;
  activityDrop: boolean;
  overdueTasks?: number;
  priority?: Priority;
  reason?: string;
  suggestedAction?: string;
}

export interface AtRiskStudent {
  id: string;
  name: string;
  courses: string[];
  risk: Priority;
  signals: RiskSignal[];
  averageScore: number | null;
  testsTaken: number;
  activeDaysThisWeek: number;
  activeDaysWeekBefore: number;
  overdueTasks: number;
}

export interface ClassInsights {
  studentCount: number;
  activeThisWeek: number;
  averageScore: number | null;
  atRisk: AtRiskStudent[];
  patterns: { activityDrop: number; overdueTasks: number; lowScore: number; inactive: number };
  topics: { subject: string; topic: string; averageScore: number; attempts: number }[];
}

const STRUGGLING = ['struggling-students'];

export function useStrugglingStudents() {
  return useQuery({
    queryKey: STRUGGLING,
    queryFn: () =>
      getJson<StrugglingStudent[]>(
        '/api/teacher/struggling-students',
        'Failed to fetch struggling students',
      ),
  });
}

export function useNudgeTemplates() {
  return useQuery({
    queryKey: ['nudge-templates'],
    queryFn: () =>
      getJson<NudgeTemplate[]>('/api/teacher/nudge-templates', 'Failed to fetch nudge templates'),
  });
}

export interface Nudge {
  studentId: string;
  message: string;
  type: string;
}

/** Sends a nudge; the struggling list is fetched again afterwards. */
export function useSendNudge() {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: (nudge: Nudge) =>
      send<{ success: boolean }>('/api/teacher/send-nudge', {
        method: 'POST',
        body: nudge,
        error: serverFirstTolerant('Failed to send nudge'),
      }),
    onSuccess: () => queryClient.invalidateQueries({ queryKey: STRUGGLING }),
  });
}

export function useRiskRadar(courseId: string) {
  return useQuery({
    queryKey: ['risk-radar', courseId],
    queryFn: () =>
      getJson<RiskEntry[]>(
        withQuery('/api/teacher/interventions/risk-radar', 'courseId', courseId, true),
        'Failed to fetch risk radar',
      ),
    enabled: Boolean(courseId),
  });
}

/** Remedial work for one student of the course, or for all its at-risk students without `studentId`. */
export function useAssignRemedial(courseId: string) {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: (studentId?: string) =>
      send<{ assigned: number }>('/api/teacher/interventions/remedial', {
        method: 'POST',
        body: studentId ? { courseId, studentId } : { courseId },
        error: fixed('Failed to assign remedial'),
      }),
    onSuccess: () => queryClient.invalidateQueries({ queryKey: ['risk-radar', courseId] }),
  });
}

export function useClassInsights() {
  return useQuery({
    queryKey: ['teacher-insights'],
    queryFn: () =>
      getJson<ClassInsights>('/api/teacher/insights', 'Failed to fetch class insights'),
  });
}
