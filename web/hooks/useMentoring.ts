/** Hooks of peer mentoring: the mentors, the student's sessions, requesting one and offering to mentor. */
import { useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import { getJson, send, serverFirstTolerant } from '@/hooks/http';

export interface Mentor {
  id: string;
  name: string;
  avatar?: string;
  subjects: string[];
  grade: string;
  rating: number;
  totalSessions: number;
  bio: string;
  /** Times the mentor offers, as ISO date-times. */
  availability: string[];
  isOnline: boolean;
}

export interface MentoringSession {
  id: string;
  mentorId: string;
  menteeId: string;
  subject: string;
  scheduledAt: string;
  duration: number;
  status: 'scheduled' | 'in-progress' | 'completed' | 'cancelled';
  notes?: string;
}

const MENTORS_KEY = ['mentoring', 'mentors'] as const;
const SESSIONS_KEY = ['mentoring', 'sessions'] as const;

export function useMentors() {
  return useQuery({
    queryKey: MENTORS_KEY,
    queryFn: async () =>
      (await getJson<{ mentors?: Mentor[] }>('/api/mentoring/mentors', 'Failed to load mentors'))
        .mentors ?? [],
  });
}

export function useMentoringSessions() {
  return useQuery({
    queryKey: SESSIONS_KEY,
    queryFn: async () =>
      (
        await getJson<{ sessions?: MentoringSession[] }>(
          '/api/mentoring/sessions',
          'Failed to load sessions',
        )
      ).sessions ?? [],
  });
}

export interface SessionRequest {
  mentorId: string;
  subject: string;
  topic: string;
  preferredTime: string;
  duration: number;
  notes: string;
}

export function useRequestSession() {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: (request: SessionRequest) =>
      send<{ session: MentoringSession }>('/api/mentoring/sessions', {
        method: 'POST',
        body: request,
        error: serverFirstTolerant('Failed to request a session'),
      }),
    onSuccess: () => queryClient.invalidateQueries({ queryKey: ['mentoring'] }),
  });
}

export interface MentorOffer {
  subjects: string[];
  grade: string;
  bio: string;
  availability: string[];
}

export function useOfferMentoring() {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: (offer: MentorOffer) =>
      send<{ mentors: Mentor[] }>('/api/mentoring/mentors/me', {
        method: 'PUT',
        body: offer,
        error: serverFirstTolerant('Failed to save the offer'),
      }),
    onSuccess: () => queryClient.invalidateQueries({ queryKey: MENTORS_KEY }),
  });
}
