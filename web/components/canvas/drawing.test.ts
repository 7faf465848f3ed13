import { describe, expect, it, vi } from 'vitest';
import {
  type DrawnObject,
  objectOfElement,
  elementOfObject,
  OfflineOperations,
  operation,
  PendingChanges,
  remoteChange,
  resyncPlan,
  type StoredElement,
  throttled,
} from '@/components/canvas/drawing';

const rect = (id: string, width = 100): DrawnObject => ({
  id,
  kind: 'rectangle',
  left: 100,
  top: 100,
  width,
  height: 100,
});
const stroke: DrawnObject = {
  id: 's1',
  kind: 'path',
  left: 35,
  top: 45,
  width: 50.5,
  height: 50,
  path: [
    ['M', 10, 20],
    ['Q', 15.5, 25, 30, 40],
  ],
};

const stored = (extra: Partial<StoredElement>): StoredElement => ({
  id: 'row',
  type: 'rectangle',
  content: '',
  positionX: 1,
  positionY: 2,
  width: 3,
  height: 4,
  ...extra,
});

describe('stored elements', () => {
  it('round-trip every kind, freehand paths and drawn sizes included', () => {
    const text: DrawnObject = { ...rect('t1', 200), kind: 'text', text: 'Hi' };
    for (const object of [rect('r1', 240.5), text, stroke]) {
      const element = elementOfObject(object);
      const back = objectOfElement({
        id: 'row',
        objectId: element.objectId,
        type: element.type,
        content: element.text,
        positionX: element.positionX,
        positionY: element.positionY,
        width: element.width,
        height: element.height,
        pathData: element.path ? JSON.stringify(element.path) : null,
      });
      expect(back).toEqual(object);
    }
  });

  it.each([
    ['a kind the canvas does not draw', stored({ type: 'image' })],
    ['a path without commands', stored({ type: 'path', pathData: null })],
    ['a path with a foreign command', stored({ type: 'path', pathData: '[["X",1,2]]' })],
    ['a path that is not JSON', stored({ type: 'path', pathData: '[["M",1' })],
  ])('skip %s', (_, element) => {
    expect(objectOfElement(element)).toBeNull();
  });

  it('know an element stored without an object id by its row id', () => {
    expect(objectOfElement(stored({ objectId: null }))?.id).toBe('row');
  });
});

describe('remote operations', () => {
  it('ignore the user’s own echo and malformed ones, and read the rest', () => {
    const op = (extra: object) => ({ id: 'op', userId: 'bor', timestamp: 1, ...extra });
    expect(remoteChange(op({ type: 'add', object: rect('r1'), userId: 'ana' }), 'ana')).toBeNull();
    expect(remoteChange(op({ type: 'add', object: { id: 'x', kind: 'image' } }), 'ana')).toBeNull();
    expect(remoteChange(op({ type: 'explode', object: rect('r1') }), 'ana')).toBeNull();
    expect(remoteChange(op({ type: 'delete', object: {} }), 'ana')).toBeNull();
    expect(remoteChange(op({ type: 'modify', object: rect('r1', 300) }), 'ana')).toEqual({
      type: 'modify',
      object: rect('r1', 300),
    });
    expect(remoteChange(op({ type: 'delete', object: { id: 'r1' } }), 'ana')).toEqual({
      type: 'delete',
      id: 'r1',
    });
  });
});

describe('pending changes', () => {
  it('send each changed object once, in stacking order, with its latest state', () => {
    const changes = new PendingChanges();
    changes.put(rect('a'));
    changes.put(rect('b'));
    changes.put(rect('a', 150));
    const body = changes.take();
    expect(body.save.map((e) => [e.objectId, e.width])).toEqual([
      ['a', 150],
      ['b', 100],
    ]);
    expect(changes.empty).toBe(true);
  });

  it('remove only what the server holds, and nothing added and removed between saves', () => {
    const changes = new PendingChanges();
    changes.markStored(['old']);
    changes.put(rect('new'));
    changes.remove('new');
    changes.remove('old');
    expect(changes.take()).toEqual({ save: [], remove: ['old'] });
  });

  it('forget everything on clearing, so a save after it sends nothing', () => {
    const changes = new PendingChanges();
    changes.markStored(['old']);
    changes.put(rect('a'));
    changes.remove('old');
    changes.forget();
    expect(changes.empty).toBe(true);
  });

  it('put back what a failed save carried, ahead of changes made meanwhile', () => {
    const changes = new PendingChanges();
    changes.markStored(['gone']);
    changes.put(rect('a'));
    changes.remove('gone');
    const body = changes.take();
    changes.put(rect('b'));
    changes.restore(body, (id) => (id === 'a' ? rect('a', 120) : undefined));
    expect(changes.take()).toEqual({
      save: [elementOfObject(rect('a', 120)), elementOfObject(rect('b'))],
      remove: ['gone'],
    });
  });

  it('treat saved objects as stored, so removing them later is sent', () => {
    const changes = new PendingChanges();
    changes.put(rect('a'));
    changes.saved(changes.take());
    changes.remove('a');
    expect(changes.take().remove).toEqual(['a']);
  });
});

describe('operations made while the channel is down', () => {
  it('wait as the latest one per object, an added object staying an addition', () => {
    const queue = new OfflineOperations();
    queue.push(operation('add', rect('a'), 'u1'));
    queue.push(operation('modify', rect('b'), 'u1'));
    queue.push(operation('modify', rect('a', 300), 'u1'));
    queue.push(operation('add', rect('c'), 'u1'));
    queue.push(operation('delete', { id: 'c' }, 'u1'));
    queue.push(operation('delete', { id: 'b' }, 'u1'));
    const sent = queue
      .drain()
      .map((op) => [op.type, op.object.id, 'width' in op.object ? op.object.width : null]);
    expect(sent).toEqual([
      ['add', 'a', 300],
      ['delete', 'b', null],
    ]);
    expect(queue.size).toBe(0);
  });

  it('keep at most the limit, dropping the objects touched longest ago', () => {
    const queue = new OfflineOperations(3);
    for (const id of ['a', 'b', 'c', 'd']) queue.push(operation('add', rect(id), 'u1'));
    queue.push(operation('modify', rect('b', 5), 'u1'));
    queue.push(operation('add', rect('e'), 'u1'));
    expect(queue.drain().map((op) => op.object.id)).toEqual(['d', 'b', 'e']);
  });
});

describe('resync after reconnecting', () => {
  it('adds what the store gained, refreshes unchanged objects, drops what others removed, keeps local work', () => {
    const pending = new PendingChanges();
    pending.markStored(['kept', 'edited', 'gone', 'gone-but-edited', 'removed-here']);
    pending.put(rect('edited', 5));
    pending.put(rect('gone-but-edited', 5));
    pending.put(rect('new-here'));
    pending.remove('removed-here');
    const local = ['kept', 'edited', 'gone', 'gone-but-edited', 'new-here'].map((id) =>
      pending.state(id),
    );
    const stored = ['kept', 'edited', 'removed-here', 'theirs'].map((id) => rect(id, 50));
    const plan = resyncPlan(local, stored, pending.removedHere);
    expect(plan.add.map((o) => o.id)).toEqual(['theirs']);
    expect(plan.replace.map((o) => o.id)).toEqual(['kept']);
    expect(plan.remove).toEqual(['gone']);
  });
});

describe('throttled cursor', () => {
  it('sends at once, then the last position of each interval at its end', () => {
    vi.useFakeTimers();
    try {
      const sent: number[] = [];
      const send = throttled((x: number) => sent.push(x), 50);
      send(1);
      send(2);
      send(3);
      expect(sent).toEqual([1]);
      vi.advanceTimersByTime(50);
      expect(sent).toEqual([1, 3]);
      send(4);
      send.cancel();
      vi.advanceTimersByTime(100);
      expect(sent).toEqual([1, 3]);
    } finally {
      vi.useRealTimers();
    }
  });
});
