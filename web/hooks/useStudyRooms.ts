/** Hooks of the live study rooms: the room list, creating a room and taking a seat in one. */
import { useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import { getJson, send, serverFirstTolerant } from '@/hooks/http';

export interface RoomParticipant {
  id: string;
  name: string;
  role: 'host' | 'participant';
  joinedAt: string;
}

export interface StudyRoom {
  id: string;
  name: string;
  description: string;
  subject: string;
  maxParticipants: number;
  currentParticipants: number;
  participants: RoomParticipant[];
  isActive: boolean;
  createdBy: string;
  createdAt: string;
}

export const STUDY_ROOMS_KEY = ['study-rooms'] as const;

export function useStudyRooms() {
  return useQuery({
    queryKey: STUDY_ROOMS_KEY,
    queryFn: async () =>
      (await getJson<{ rooms?: StudyRoom[] }>('/api/study-rooms', 'Failed to load rooms')).rooms ??
      [],
  });
}

/** Puts a room as the channel or an answer reports it into the cached list (new rooms first). */
export function useStoreStudyRoom() {
  const queryClient = useQueryClient();
  return (room: StudyRoom) =>
    queryClient.setQueryData<StudyRoom[]>(STUDY_ROOMS_KEY, (rooms = []) =>
      rooms.some((r) => r.id === room.id)
        ? rooms.map((r) => (r.id === room.id ? room : r))
        : [room, ...rooms],
    );
}

export interface NewStudyRoom {
  name: string;
  description: string;
  subject: string;
  maxParticipants: number;
}

export function useCreateStudyRoom() {
  const store = useStoreStudyRoom();
  return useMutation({
    mutationFn: async (room: NewStudyRoom) =>
      (
        await send<{ room: StudyRoom }>('/api/study-rooms', {
          method: 'POST',
          body: room,
          error: serverFirstTolerant('Failed to create room'),
        })
      ).room,
    onSuccess: store,
  });
}

export function useJoinStudyRoom() {
  const store = useStoreStudyRoom();
  return useMutation({
    mutationFn: async ({ roomId, userId }: { roomId: string; userId: string }) =>
      (
        await send<{ room: StudyRoom }>(`/api/study-rooms/${encodeURIComponent(roomId)}/join`, {
          method: 'POST',
          body: { userId },
          error: serverFirstTolerant('Failed to join room'),
        })
      ).room,
    onSuccess: store,
  });
}
