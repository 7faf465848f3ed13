/** The signed-in user's notifications from the server, and marking or clearing them. */
import { useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import { fixed, getJson, send } from '@/hooks/http';
import type { NotificationType } from '@/lib/notifications';

export interface ServerNotification {
  id: string;
  type: NotificationType;
  title: string;
  message: string;
  actionUrl: string | null;
  actionText: string | null;
  read: boolean;
  createdAt: string;
}

const KEY = ['notifications'];
/** New notifications (a teacher's nudge, an assigned test) show within a minute. */
const POLL_MS = 60_000;

export function useServerNotifications(enabled: boolean) {
  return useQuery({
    queryKey: KEY,
    queryFn: () =>
      getJson<ServerNotification[]>('/api/notifications', 'Failed to fetch notifications'),
    enabled,
    refetchInterval: POLL_MS,
  });
}

function useNotificationWrite<T>(request: (arg: T) => Promise<unknown>) {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: request,
    onSettled: () => queryClient.invalidateQueries({ queryKey: KEY }),
  });
}

export function useMarkNotificationRead() {
  return useNotificationWrite((id: string) =>
    send(`/api/notifications/${encodeURIComponent(id)}/read`, {
      method: 'POST',
      error: fixed('Failed to mark notification as read'),
    }),
  );
}

export function useMarkAllNotificationsRead() {
  return useNotificationWrite(() =>
    send('/api/notifications/read-all', {
      method: 'POST',
      error: fixed('Failed to mark notifications as read'),
    }),
  );
}

export function useRemoveNotification() {
  return useNotificationWrite((id: string) =>
    send(`/api/notifications/${encodeURIComponent(id)}`, {
      method: 'DELETE',
      error: fixed('Failed to remove notification'),
    }),
  );
}

export function useClearNotifications() {
  return useNotificationWrite(() =>
    send('/api/notifications', { method: 'DELETE', error: fixed('Failed to clear notifications') }),
  );
}
