/**
 * The calling screen's use of the tab's real-time connection (lib/realtime), for as long as the
 * screen is shown. `handlers` maps event names to what the screen does with them; the latest
 * handlers are always used, so they may close over fresh state. `connect` is called when the screen
 * starts on a connection that is already open, and after every reconnect: that is where a screen
 * joins its rooms. `leave` is called when the screen goes, while the connection (which outlives the
 * screen) is still open: that is where it leaves them. `watch` names the lists whose changes the screen hears while it is shown.
 */
import { useCallback, useEffect, useLayoutEffect, useRef, useState } from 'react';
import type { Socket } from 'socket.io-client';
import { acquireRealtime, type WatchTopic } from '@/lib/realtime';

export type RealtimeHandlers = Record<string, (...args: never[]) => void>;

export interface Realtime {
  connected: boolean;
  /** Sends while connected; returns false (and sends nothing) otherwise. */
  emit: (event: string, payload: unknown) => boolean;
  /** Sends and resolves with the server's answer; fails when not connected or no answer comes. */
  request: <T>(event: string, payload: unknown) => Promise<T>;
}

/** How long an answer to a request may take before the request counts as failed. */
const ANSWER_TIMEOUT_MS = 15_000;

export function useRealtime(
  userId: string | null | undefined,
  handlers: RealtimeHandlers,
  watch: readonly WatchTopic[] = [],
): Realtime {
  const handlersRef = useRef(handlers);
  const socketRef = useRef<Socket | null>(null);
  const [connected, setConnected] = useState(false);
  useLayoutEffect(() => {
    handlersRef.current = handlers;
  });

  // The subscription follows the list's content, not its identity.
  const watchKey = watch.join(',');
  useEffect(() => {
    if (!userId) return;
    const lease = acquireRealtime(userId);
    const { socket } = lease;
    socketRef.current = socket;
    if (watchKey) for (const topic of watchKey.split(',')) lease.watch(topic as WatchTopic);
    const call = (event: string, ...args: unknown[]) =>
      (handlersRef.current[event] as ((...a: unknown[]) => void) | undefined)?.(...args);
    const onConnect = () => {
      setConnected(true);
      call('connect');
    };
    const onDisconnect = () => {
      setConnected(false);
      call('disconnect');
    };
    socket.on('connect', onConnect);
    socket.on('disconnect', onDisconnect);
    socket.onAny(call);
    if (socket.connected) onConnect();
    return () => {
      if (socket.connected) call('leave');
      socket.off('connect', onConnect);
      socket.off('disconnect', onDisconnect);
      socket.offAny(call);
      if (socketRef.current === socket) socketRef.current = null;
      setConnected(false);
      lease.release();
    };
  }, [userId, watchKey]);

  const emit = useCallback((event: string, payload: unknown) => {
    const socket = socketRef.current;
    if (!socket?.connected) return false;
    socket.emit(event, payload);
    return true;
  }, []);

  const request = useCallback(async <T>(event: string, payload: unknown): Promise<T> => {
    const socket = socketRef.current;
    if (!socket?.connected) throw new Error('Not connected');
    return (await socket.timeout(ANSWER_TIMEOUT_MS).emitWithAck(event, payload)) as T;
  }, []);

  return { connected, emit, request };
}
