import { describe, expect, it } from 'vitest';
import { claimUserStores, releaseUserStores, STORE_OWNER_KEY } from '@/lib/user-stores';

function filledStorage() {
  localStorage.clear();
  localStorage.setItem('notifications-storage', '{"state":{}}');
  localStorage.setItem('study-sessions', '[]');
  localStorage.setItem('video-notes-abc', 'note');
  localStorage.setItem('theme', 'dark');
  return localStorage;
}

const userKeys = () =>
  ['notifications-storage', 'study-sessions', 'video-notes-abc'].filter(
    (key) => localStorage.getItem(key) !== null,
  );

describe('per-user browser stores', () => {
  it('keeps them for the same user, clears them for the next one, and keeps the theme', () => {
    filledStorage();
    localStorage.setItem(STORE_OWNER_KEY, 'ana');
    expect(claimUserStores('ana')).toBe(false);
    expect(userKeys()).toHaveLength(3);

    expect(claimUserStores('bor')).toBe(true);
    expect(userKeys()).toEqual([]);
    expect(localStorage.getItem('theme')).toBe('dark');
    expect(localStorage.getItem(STORE_OWNER_KEY)).toBe('bor');
  });

  it('clears them at sign-out, so the next user starts empty', () => {
    filledStorage();
    localStorage.setItem(STORE_OWNER_KEY, 'ana');
    releaseUserStores();
    expect(userKeys()).toEqual([]);
    expect(localStorage.getItem(STORE_OWNER_KEY)).toBeNull();
  });
});
