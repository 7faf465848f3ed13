import { useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import { getJson, send, serverFirst, withQuery } from '@/hooks/http';

/** A recorded lesson or a live session, as the video list answers it. */
export interface VideoMaterial {
  id: string;
  title: string;
  type: string;
  url?: string | null;
  content?: string | null;
  duration?: number | null;
  thumbnailUrl?: string | null;
  isLive: boolean;
  meetingId?: string | null;
  createdAt: string;
  course?: { id: string; title: string } | null;
  teacher: { id: string; name: string };
  materialProgresses: { completed: boolean; lastAccessed: string }[];
}

export type VideoTab = 'recorded' | 'live' | 'all';

export interface VideoDraft {
  title: string;
  type: 'video';
  courseId: string;
  url: string;
  content: string;
  isLive?: boolean;
}

/** Where the page loads the conference from, and the admission token a self-hosted service wants. */
export interface ConferenceAccess {
  host: string;
  origin: string;
  token: string | null;
}

const tabQuery: Record<VideoTab, string | undefined> = {
  recorded: 'recorded',
  live: 'live',
  all: undefined,
};

export function useVideos(tab: VideoTab, enabled = true) {
  return useQuery({
    queryKey: ['videos', tab],
    queryFn: () =>
      getJson<VideoMaterial[]>(
        withQuery('/api/materials/video', 'type', tabQuery[tab]),
        'Failed to fetch videos',
      ),
    enabled,
  });
}

export function useCreateVideo() {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: (draft: VideoDraft) =>
      send<VideoMaterial>('/api/materials/video', {
        method: 'POST',
        body: draft,
        csrf: true,
        error: serverFirst('Failed to create video'),
      }),
    onSuccess: () => queryClient.invalidateQueries({ queryKey: ['videos'] }),
  });
}

/** The published live session whose room is `id`; "new" is an ad-hoc room and asks nothing. */
export function useMeeting(id: string, enabled: boolean) {
  return useQuery({
    queryKey: ['meeting', id],
    queryFn: async () => {
      const videos = await getJson<VideoMaterial[]>(
        withQuery('/api/materials/video', 'meetingId', id, true),
        'Failed to fetch meeting',
      );
      const meeting = videos.find((video) => video.meetingId === id);
      if (!meeting) throw new Error('Meeting not found');
      return meeting;
    },
    enabled: enabled && id !== '' && id !== 'new',
  });
}

/** Asked at the moment of joining: a room's admission may change, so nothing is cached. */
export function fetchConferenceAccess(room: string) {
  return getJson<ConferenceAccess>(
    withQuery('/api/video/conference', 'room', room, true),
    'Failed to prepare the conference',
  );
}

/** Marks a recording as opened by the viewer (its "Watched" state). */
export function useRecordVideoView() {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: (id: string) =>
      send<{ recorded: boolean }>(`/api/materials/${encodeURIComponent(id)}/view`, {
        method: 'POST',
        csrf: true,
        error: serverFirst('Failed to record the view'),
      }),
    onSuccess: (result) => {
      if (result.recorded) void queryClient.invalidateQueries({ queryKey: ['videos'] });
    },
  });
}

/** Reports a conference script that would not load; the answer is ignored. */
export async function sendJitsiTelemetry(report: Record<string, unknown>) {
  await send<unknown>('/api/telemetry/jitsi-errors', {
    method: 'POST',
    body: report,
    csrf: true,
    error: serverFirst('Failed to send Jitsi telemetry'),
  });
}

/** The AI's summary of a learner's notes, or the notice the notes card shows instead. */
export async function summarizeVideoNotes(query: string): Promise<string> {
  let response: Response;
  try {
    response = await fetch('/api/ai/query', {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ query, context: 'video_notes_summary' }),
      credentials: 'include',
    });
  } catch (error) {
    console.error('Error generating summary:', error);
    return 'Error generating summary. Please check your connection.';
  }
  if (!response.ok) return 'Failed to generate summary. Please try again.';
  try {
    const body = (await response.json()) as { response?: unknown };
    return typeof body.response === 'string' ? body.response : '';
  } catch (error) {
    console.error('Error generating summary:', error);
    return 'Error generating summary. Please check your connection.';
  }
}
