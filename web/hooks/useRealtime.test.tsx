import { act, render } from '@testing-library/react';
import type { Socket } from 'socket.io-client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useRealtime, type RealtimeHandlers } from '@/hooks/useRealtime';
import { IDLE_CLOSE_MS, setRealtimeOpener, type WatchTopic } from '@/lib/realtime';

type Listener = (...args: unknown[]) => void;

/** A stand-in connection: records what is sent, and is told by the test when it connects. */
class FakeSocket {
  connected = false;
  closed = false;
  sent: [string, unknown][] = [];
  private listeners = new Map<string, Set<Listener>>();
  private any = new Set<Listener>();
  constructor(readonly userId: string) {}
  on(event: string, listener: Listener) {
    if (!this.listeners.has(event)) this.listeners.set(event, new Set());
    this.listeners.get(event)?.add(listener);
    return this;
  }
  off(event: string, listener: Listener) {
    this.listeners.get(event)?.delete(listener);
    return this;
  }
  onAny(listener: Listener) {
    this.any.add(listener);
    return this;
  }
  offAny(listener: Listener) {
    this.any.delete(listener);
    return this;
  }
  emit(event: string, payload: unknown) {
    this.sent.push([event, payload]);
    return this;
  }
  disconnect() {
    this.closed = true;
    this.drop();
  }
  /** The server side: the connection comes up, goes down, or sends an event. */
  up() {
    this.connected = true;
    for (const listener of [...(this.listeners.get('connect') ?? [])]) listener();
  }
  drop() {
    this.connected = false;
    for (const listener of [...(this.listeners.get('disconnect') ?? [])]) listener();
  }
  hear(event: string, payload: unknown) {
    for (const listener of [...this.any]) listener(event, payload);
  }
  sentOf(event: string) {
    return this.sent.filter(([name]) => name === event).map(([, payload]) => payload);
  }
}

let sockets: FakeSocket[] = [];
beforeEach(() => {
  sockets = [];
  setRealtimeOpener((userId) => {
    const socket = new FakeSocket(userId);
    sockets.push(socket);
    return socket as unknown as Socket;
  });
});
afterEach(() => {
  setRealtimeOpener(undefined);
  vi.useRealTimers();
});

/** A screen that joins a room of its own on every connect and leaves it when it goes. */
function Screen({
  userId,
  room,
  watch = [],
  heard,
}: {
  userId: string;
  room: string;
  watch?: WatchTopic[];
  heard?: unknown[];
}) {
  const channel = useRealtime(
    userId,
    {
      connect: () => channel.emit('join', { room }),
      leave: () => channel.emit('leave', { room }),
      news: ((payload: unknown) => heard?.push(payload)) as RealtimeHandlers[string],
    },
    watch,
  );
  return <p data-testid="state">{channel.connected ? 'on' : 'off'}</p>;
}

describe('useRealtime', () => {
  it('shares one connection across screens of a tab; each screen joins and leaves its own room', () => {
    const heard: unknown[] = [];
    const view = render(<Screen userId="u1" room="canvas" heard={heard} />);
    const [socket] = sockets;
    act(() => socket?.up());
    expect(view.getByTestId('state')).toHaveTextContent('on');

    // Twenty moves between live screens: still the one connection, joined anew by each screen.
    for (let i = 0; i < 20; i++) {
      view.rerender(<Screen key={i} userId="u1" room={`screen-${i}`} heard={heard} />);
    }
    expect(sockets).toHaveLength(1);
    expect(socket?.closed).toBe(false);
    expect(socket?.sentOf('join')).toHaveLength(21);
    expect(socket?.sentOf('leave')).toHaveLength(20);
    expect(socket?.sentOf('leave')[0]).toEqual({ room: 'canvas' });
    expect(view.getByTestId('state')).toHaveTextContent('on');

    // Events reach the screen shown now; a reconnect joins its room again.
    act(() => socket?.hear('news', 1));
    expect(heard).toEqual([1]);
    act(() => socket?.drop());
    expect(view.getByTestId('state')).toHaveTextContent('off');
    act(() => socket?.up());
    expect(socket?.sentOf('join').at(-1)).toEqual({ room: 'screen-19' });
  });

  it('closes the connection a while after the last screen goes, unless another comes first', () => {
    vi.useFakeTimers();
    const view = render(<Screen userId="u1" room="a" />);
    act(() => sockets[0]?.up());
    view.unmount();
    act(() => vi.advanceTimersByTime(IDLE_CLOSE_MS - 1));
    const again = render(<Screen userId="u1" room="b" />);
    act(() => vi.advanceTimersByTime(IDLE_CLOSE_MS * 2));
    expect(sockets).toHaveLength(1);
    expect(sockets[0]?.closed).toBe(false);
    expect(again.getByTestId('state')).toHaveTextContent('on');

    again.unmount();
    act(() => vi.advanceTimersByTime(IDLE_CLOSE_MS));
    expect(sockets[0]?.closed).toBe(true);
  });

  it('opens a new connection for another user', () => {
    const view = render(<Screen userId="u1" room="a" />);
    view.rerender(<Screen userId="u2" room="a" />);
    expect(sockets.map((s) => s.userId)).toEqual(['u1', 'u2']);
    expect(sockets[0]?.closed).toBe(true);
  });

  it('follows a list while any screen watches it, and again after a reconnect', () => {
    const one = render(<Screen userId="u1" room="a" watch={['peer-review']} />);
    const socket = sockets[0];
    act(() => socket?.up());
    const two = render(<Screen userId="u1" room="b" watch={['peer-review', 'study-rooms']} />);
    expect(socket?.sentOf('watch')).toEqual([{ topic: 'peer-review' }, { topic: 'study-rooms' }]);

    act(() => socket?.drop());
    act(() => socket?.up());
    expect(socket?.sentOf('watch')).toHaveLength(4);

    one.unmount();
    expect(socket?.sentOf('unwatch')).toEqual([]);
    two.unmount();
    expect(socket?.sentOf('unwatch')).toEqual([{ topic: 'peer-review' }, { topic: 'study-rooms' }]);
  });
});
