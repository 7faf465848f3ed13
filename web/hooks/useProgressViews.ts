/** Hooks of the student's progress views: gamification, rank, knowledge map, learning path. */
import { useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import { fixed, getJson, send, withQuery } from '@/hooks/http';

export interface DayActivity {
  date: string;
  pointsEarned: number;
  quizzesCompleted: number;
  materialsRead: number;
}

export interface GamificationData {
  profile?: {
    totalPoints?: number;
    currentStreak?: number;
    longestStreak?: number;
    lastStreakDate?: string | null;
    unlockedFeatures?: string | null;
  };
  achievements?: { name: string; description: string; icon: string; unlockedAt: string }[];
  recentActivities?: DayActivity[];
  availableUnlocks?: {
    name: string;
    displayName: string;
    description: string;
    pointsRequired: number;
  }[];
}

export interface CourseNode {
  id: string;
  name: string;
  code: string;
  score: number;
  level: string;
  totalMaterials: number;
  accessedMaterials: number;
  totalQuizzes: number;
  completedQuizzes: number;
  averageQuizScore: number;
}

export interface KnowledgeData {
  knowledgeMap: CourseNode[];
  statistics: {
    totalCourses: number;
    completedCourses: number;
    completionRate: number;
    averageScore: number;
  };
}

export interface PathStep {
  id: string;
  title: string;
  description?: string;
  estimatedTime?: number;
  completed?: boolean;
  current?: boolean;
  difficulty?: string;
  prerequisites?: string[];
  courseId?: string;
}

export interface LearningPath {
  steps: PathStep[];
  totalSteps: number;
  completedSteps: number;
}

export interface RankData {
  rank?: number;
  percentile?: number;
}

export interface OwnProfile {
  totalPoints: number;
  currentStreak: number;
  completedQuizzes: number;
  averageScore: number;
}

/** The signed-in student's own profile figures. */
export function useOwnProfile() {
  return useQuery({
    queryKey: ['own-profile'],
    queryFn: () => getJson<OwnProfile>('/api/students/profile', 'Failed to fetch profile'),
    retry: false,
  });
}

export function useGamification(studentId: string) {
  return useQuery({
    queryKey: ['gamification', studentId],
    queryFn: () =>
      getJson<GamificationData>('/api/students/gamification', 'Failed to fetch gamification data'),
    enabled: !!studentId,
  });
}

export function useUnlockFeature(studentId: string) {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: (featureName: string) =>
      send<unknown>('/api/students/unlock-feature', {
        method: 'POST',
        body: { featureName },
        csrf: true,
        error: fixed('Failed to unlock feature'),
      }),
    onSuccess: () => queryClient.invalidateQueries({ queryKey: ['gamification', studentId] }),
  });
}

export function useGlobalRank(studentId: string) {
  return useQuery({
    queryKey: ['global-rank', studentId],
    queryFn: () =>
      getJson<RankData>(
        withQuery('/api/analytics/comparison', 'studentId', studentId, true),
        'Failed to fetch rank',
      ),
    enabled: !!studentId,
    retry: false,
  });
}

export function useKnowledgeHeatmap(studentId: string) {
  return useQuery({
    queryKey: ['knowledge-heatmap', studentId],
    queryFn: () =>
      getJson<KnowledgeData>('/api/students/knowledge-heatmap', 'Failed to fetch knowledge map'),
    enabled: !!studentId,
    retry: false,
  });
}

export function useLearningPath(courseId?: string) {
  return useQuery({
    queryKey: ['adaptive-learning-path', courseId],
    queryFn: () =>
      getJson<LearningPath>(
        withQuery('/api/adaptive-learning/path', 'courseId', courseId, true),
        'Failed to load study path',
      ),
  });
}

/** Every view that a recorded study action (review, focus session, graded test) makes stale. */
export function useInvalidateStudyRecord() {
  const queryClient = useQueryClient();
  return () =>
    Promise.all(
      [
        'progress',
        'own-profile',
        'focus-sessions',
        'gamification',
        'global-rank',
        'knowledge-heatmap',
        'adaptive-learning-path',
        'analytics-progress',
        'analytics-suggestions',
        'analytics-comparison',
        'weakness-analysis',
      ].map((key) => queryClient.invalidateQueries({ queryKey: [key] })),
    );
}
