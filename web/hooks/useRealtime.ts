/**
 * One real-time connection for as long as the calling screen is shown, reopened when `auth`
 * changes. `handlers` maps event names to what the screen does with them; the latest handlers are
 * always used, so they may close over fresh state.
 */
import { useCallback, useEffect, useLayoutEffect, useRef, useState } from 'react';
import type { Socket } from 'socket.io-client';
import { openRealtime, type RealtimeAuth } from '@/lib/realtime';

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

export function useRealtime(auth: RealtimeAuth | null, handlers: RealtimeHandlers): Realtime {
  const handlersRef = useRef(handlers);
  const socketRef = useRef<Socket | null>(null);
  const [connected, setConnected] = useState(false);
  useLayoutEffect(() => {
    handlersRef.current = handlers;
  });

  // The connection follows the auth object's content, not its identity.
  const authKey = auth ? JSON.stringify(auth) : '';
  useEffect(() => {
    if (!authKey) return;
    const socket = openRealtime(JSON.parse(authKey) as RealtimeAuth);
    socketRef.current = socket;
    const call = (event: string, ...args: unknown[]) =>
      (handlersRef.current[event] as ((...a: unknown[]) => void) | undefined)?.(...args);
    socket.on('connect', () => {
      setConnected(true);
      call('connect');
    });
    socket.on('disconnect', () => {
      setConnected(false);
      call('disconnect');
    });
    socket.onAny(call);
    return () => {
      socket.offAny();
      socket.removeAllListeners();
      socket.disconnect();
      if (socketRef.current === socket) socketRef.current = null;
      setConnected(false);
    };
  }, [authKey]);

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
