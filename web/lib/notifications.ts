/**
 * The notification store: notifications made in this browser, newest first, kept in localStorage
 * "notifications-storage" (the 50 newest). It belongs to the signed-in user: when another user signs
 * in, or at sign-out, it is emptied (see user-stores).
 */
import { create } from 'zustand';
import { createJSONStorage, persist } from 'zustand/middleware';
import { onUserStoresCleared } from '@/lib/user-stores';

export type NotificationType = 'info' | 'success' | 'warning' | 'error';

export interface Notification {
  id: string;
  type: NotificationType;
  title: string;
  message: string;
  timestamp: Date | string;
  read: boolean;
  actionUrl?: string;
  actionText?: string;
}

export type NewNotification = Pick<Notification, 'type' | 'title' | 'message'> &
  Partial<Pick<Notification, 'actionUrl' | 'actionText'>>;

interface NotificationState {
  notifications: Notification[];
  unreadCount: number;
  addNotification: (fields: NewNotification) => void;
  markAsRead: (id: string) => void;
  markAllAsRead: () => void;
  removeNotification: (id: string) => void;
  clearAll: () => void;
}

export const NOTIFICATIONS_KEY = 'notifications-storage';
const KEPT = 50;

export const useNotificationStore = create<NotificationState>()(
  persist(
    (set) => ({
      notifications: [],
      unreadCount: 0,
      addNotification: (fields) => {
        const now = new Date();
        set((state) => ({
          notifications: [
            { ...fields, id: String(now.getTime()), timestamp: now, read: false },
            ...state.notifications,
          ],
          unreadCount: state.unreadCount + 1,
        }));
      },
      markAsRead: (id) =>
        set((state) => ({
          notifications: state.notifications.map((n) => (n.id === id ? { ...n, read: true } : n)),
          unreadCount: Math.max(0, state.unreadCount - 1),
        })),
      markAllAsRead: () =>
        set((state) => ({
          notifications: state.notifications.map((n) => ({ ...n, read: true })),
          unreadCount: 0,
        })),
      removeNotification: (id) =>
        set((state) => {
          const removed = state.notifications.find((n) => n.id === id);
          return {
            notifications: state.notifications.filter((n) => n.id !== id),
            unreadCount:
              removed && !removed.read ? Math.max(0, state.unreadCount - 1) : state.unreadCount,
          };
        }),
      clearAll: () => set({ notifications: [], unreadCount: 0 }),
    }),
    {
      name: NOTIFICATIONS_KEY,
      version: 0,
      storage: createJSONStorage(() => localStorage),
      partialize: (state) => ({
        notifications: state.notifications.slice(0, KEPT),
        unreadCount: state.unreadCount,
      }),
    },
  ),
);

// Another user's notifications must not survive in memory either.
onUserStoresCleared(() => useNotificationStore.setState({ notifications: [], unreadCount: 0 }));

const quoted = (name: string) => `"${name}"`;
const add = (fields: NewNotification) => useNotificationStore.getState().addNotification(fields);

/** Ready-made notifications for other screens. */
export const notificationApi = {
  add,
  courseEnrolled: (courseName: string) =>
    add({
      type: 'success',
      title: 'Vpisan v tečaj',
      message: `Uspešno ste se vpisali v tečaj ${quoted(courseName)}.`,
      actionUrl: '/dashboard/student?section=learning',
      actionText: 'Začni učenje',
    }),
  courseCompleted: (courseName: string) =>
    add({
      type: 'success',
      title: 'Tečaj zaključen',
      message: `Čestitamo! Zaključili ste tečaj ${quoted(courseName)}.`,
      actionUrl: '/dashboard/student?section=progress',
      actionText: 'Ogled dosežkov',
    }),
  quizCompleted: (quizName: string, score: number) =>
    add({
      type: score >= 80 ? 'success' : score >= 60 ? 'warning' : 'error',
      title: 'Kviz zaključen',
      message: `Dosegli ste ${score}% na kvizu ${quoted(quizName)}.`,
      actionUrl: '/dashboard/student?section=analytics',
      actionText: 'Ogled rezultatov',
    }),
  assignmentDue: (assignmentName: string, dueDate: Date, now: Date = new Date()) => {
    const hours = Math.max(0, Math.floor((dueDate.getTime() - now.getTime()) / 3_600_000));
    if (hours > 24) return;
    add({
      type: 'warning',
      title: 'Rok za oddajo',
      message: `Naloga ${quoted(assignmentName)} zapade čez ${hours} ur.`,
      actionUrl: '/dashboard/student?section=learning',
      actionText: 'Ogled naloge',
    });
  },
  groupInvite: (groupName: string) =>
    add({
      type: 'info',
      title: 'Vabilo v skupino',
      message: `Povabljeni ste v skupino ${quoted(groupName)}.`,
      actionUrl: '/dashboard/student?section=social',
      actionText: 'Ogled vabila',
    }),
  messageReceived: (senderName: string) =>
    add({
      type: 'info',
      title: 'Novo sporočilo',
      message: `${senderName} vam je poslal sporočilo.`,
      actionUrl: '/dashboard/student?section=social',
      actionText: 'Preberi sporočilo',
    }),
  achievementUnlocked: (achievementName: string) =>
    add({
      type: 'success',
      title: 'Dosežek odklenjen',
      message: `Čestitamo! Odklenili ste dosežek ${quoted(achievementName)}.`,
      actionUrl: '/dashboard/student?section=progress',
      actionText: 'Ogled dosežkov',
    }),
  streakMaintained: (streakCount: number) => {
    if (streakCount % 7 !== 0) return;
    add({
      type: 'success',
      title: 'Serija vzdrževana',
      message: `Ohranili ste ${streakCount}-dnevno serijo učenja!`,
      actionUrl: '/dashboard/student?section=progress',
      actionText: 'Ogled serije',
    });
  },
  aiInsight: (topic: string) =>
    add({
      type: 'info',
      title: 'AI vpogled',
      message: `AI je odkril priložnost za izboljšanje pri ${quoted(topic)}.`,
      actionUrl: '/dashboard/student?section=ai',
      actionText: 'Ogled vpogleda',
    }),
  systemMaintenance: (message: string) =>
    add({ type: 'warning', title: 'Vzdrževanje sistema', message }),
  newFeature: (featureName: string) =>
    add({
      type: 'info',
      title: 'Nova funkcionalnost',
      message: `Na voljo je nova funkcionalnost: ${featureName}`,
      actionUrl: '/dashboard/student?section=tools',
      actionText: 'Preizkusi',
    }),
};
