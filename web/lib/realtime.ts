/**
 * The tab's one connection to the server's real-time channel, shared by every screen that uses it.
 * The server signs the connection in by the session cookie; `userId` only tells it whom the page
 * believes is signed in. Screens take a lease while they are shown and give it back when they go;
 * the connection stays open a little while after the last lease is returned, so moving from one
 * live screen to the next does not open a new one. Rooms are joined and left by each screen with
 * events of its own, never by opening a connection of its own.
 */
import { io, type Socket } from 'socket.io-client';
import { publicEnv } from '@/lib/public-env';

/** How long the connection outlives its last lease. */
export const IDLE_CLOSE_MS = 60_000;

/** A list a screen follows for as long as it is shown (the server sends its changes to watchers). */
export type WatchTopic = 'study-rooms' | 'peer-review';

export interface RealtimeLease {
  socket: Socket;
  /** Follows a list until the lease is released (several screens may follow the same one). */
  watch: (topic: WatchTopic) => void;
  release: () => void;
}

type Opener = (userId: string) => Socket;

function openSocket(userId: string): Socket {
  // The channel joins no list by itself: each screen watches the lists it shows.
  const options = { auth: { userId, watchOnly: '1' }, withCredentials: true };
  // Without a configured address the channel is on the page's own server.
  return publicEnv.socketUrl ? io(publicEnv.socketUrl, options) : io(options);
}

let opener: Opener = openSocket;
interface Shared {
  userId: string;
  socket: Socket;
  leases: number;
  /** How many leases follow each list. */
  watchers: Map<WatchTopic, number>;
}

let shared: Shared | null = null;
let idleTimer: ReturnType<typeof setTimeout> | null = null;

function closeShared() {
  if (idleTimer) clearTimeout(idleTimer);
  idleTimer = null;
  shared?.socket.disconnect();
  shared = null;
}

/**
 * The tab's connection for `userId`, opened when there is none (or it belonged to another user).
 * Each lease is released once; the handlers a screen added must be removed by that screen.
 */
export function acquireRealtime(userId: string): RealtimeLease {
  if (shared && shared.userId !== userId) closeShared();
  if (idleTimer) clearTimeout(idleTimer);
  idleTimer = null;
  if (!shared) {
    const socket = opener(userId);
    const watchers = new Map<WatchTopic, number>();
    // A new connection (a reconnect too) follows no list yet: the server is told them all again.
    socket.on('connect', () => {
      for (const topic of watchers.keys()) socket.emit('watch', { topic });
    });
    shared = { userId, socket, leases: 0, watchers };
  }
  const current = shared;
  current.leases += 1;
  let released = false;
  const mine = new Set<WatchTopic>();
  return {
    socket: current.socket,
    watch: (topic) => {
      if (released || mine.has(topic)) return;
      mine.add(topic);
      const count = current.watchers.get(topic) ?? 0;
      current.watchers.set(topic, count + 1);
      if (count === 0 && current.socket.connected) current.socket.emit('watch', { topic });
    },
    release: () => {
      if (released) return;
      released = true;
      for (const topic of mine) {
        const count = (current.watchers.get(topic) ?? 1) - 1;
        if (count > 0) {
          current.watchers.set(topic, count);
        } else {
          current.watchers.delete(topic);
          if (current.socket.connected) current.socket.emit('unwatch', { topic });
        }
      }
      current.leases -= 1;
      if (shared !== current || current.leases > 0) return;
      idleTimer = setTimeout(closeShared, IDLE_CLOSE_MS);
    },
  };
}

/** Closes the connection at once (sign-out, another user). */
export function closeRealtime(): void {
  closeShared();
}

/** Tests put a stand-in socket maker here; `undefined` restores the real one. */
export function setRealtimeOpener(next: Opener | undefined): void {
  closeShared();
  opener = next ?? openSocket;
}
