import { beforeEach, describe, expect, it } from 'vitest';
import { unreadBadge } from '@/components/navigation/notification-dropdown';
import { clearUserStores } from '@/lib/user-stores';
import { notificationApi, useNotificationStore } from '@/lib/notifications';

const state = () => useNotificationStore.getState();

beforeEach(() => state().clearAll());

describe('notification store', () => {
  it('counts unread notifications and shows "9+" above nine', () => {
    for (let i = 0; i < 10; i++) notificationApi.groupInvite(`Skupina ${i}`);
    expect(state().unreadCount).toBe(10);
    expect(unreadBadge(state().unreadCount)).toBe('9+');
    expect(unreadBadge(0)).toBeNull();
    expect(state().notifications[0]?.message).toBe('Povabljeni ste v skupino "Skupina 9".');
  });

  it('removing a read notification leaves the unread count alone', () => {
    notificationApi.newFeature('Iskanje');
    notificationApi.courseEnrolled('Algebra');
    const [latest] = state().notifications;
    state().markAsRead(latest?.id ?? '');
    expect(state().unreadCount).toBe(1);
    state().removeNotification(latest?.id ?? '');
    expect(state().unreadCount).toBe(1);
  });

  it.each([
    ['30 hours ahead', 30, null],
    ['already past', -5, 'Naloga "Esej" zapade čez 0 ur.'],
    ['10 hours ahead', 10, 'Naloga "Esej" zapade čez 10 ur.'],
  ])('an assignment due %s', (_case, hours, message) => {
    const now = new Date('2026-03-01T08:00:00Z');
    notificationApi.assignmentDue('Esej', new Date(now.getTime() + hours * 3_600_000), now);
    expect(state().notifications[0]?.message ?? null).toBe(message);
  });

  it('notes streaks of whole weeks only', () => {
    notificationApi.streakMaintained(15);
    expect(state().notifications).toHaveLength(0);
    notificationApi.streakMaintained(14);
    expect(state().notifications[0]?.message).toBe('Ohranili ste 14-dnevno serijo učenja!');
  });

  it('keeps the 50 newest in localStorage and forgets everything when the user changes', () => {
    for (let i = 0; i < 55; i++) notificationApi.systemMaintenance(`Okno ${i}`);
    const stored = JSON.parse(localStorage.getItem('notifications-storage') ?? '{}') as {
      state: { notifications: unknown[]; unreadCount: number };
      version: number;
    };
    expect(stored.state.notifications).toHaveLength(50);
    expect(stored.state.unreadCount).toBe(55);
    expect(stored.version).toBe(0);
    clearUserStores();
    expect(state().notifications).toHaveLength(0);
    expect(state().unreadCount).toBe(0);
  });
});
