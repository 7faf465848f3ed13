/**
 * The connection to the server's real-time channel. The server signs the connection in by the
 * session cookie; the `auth` object only tells it what the screen is (a canvas, a study-room list...).
 */
import { io, type Socket } from 'socket.io-client';
import { publicEnv } from '@/lib/public-env';

export type RealtimeAuth = Record<string, string>;

/** Opens one connection; the caller closes it with `disconnect()`. */
export function openRealtime(auth: RealtimeAuth): Socket {
  const options = { auth, withCredentials: true, forceNew: true };
  // Without a configured address the channel is on the page's own server.
  return publicEnv.socketUrl ? io(publicEnv.socketUrl, options) : io(options);
}
