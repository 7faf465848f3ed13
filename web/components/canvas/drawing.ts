/**
 * The shared canvas's objects as they travel and as they are stored, independent of the drawing
 * surface: conversion between drawn objects and stored elements, the operations exchanged on the
 * real-time channel, and the changes a save sends.
 */

export type ObjectKind = 'text' | 'rectangle' | 'circle' | 'path';
/** One command of a freehand path: a letter and its coordinates. */
export type PathCommand = [string, ...number[]];

/** An object on the surface: `left`/`top` its centre, `width`/`height` its size as drawn. */
export interface DrawnObject {
  id: string;
  kind: ObjectKind;
  left: number;
  top: number;
  width: number;
  height: number;
  text?: string;
  path?: PathCommand[];
}

export interface DrawingOperation {
  id: string;
  type: 'add' | 'modify' | 'delete';
  object: DrawnObject | { id: string };
  userId: string;
  timestamp: number;
}

/** A canvas element as the server lists it. */
export interface StoredElement {
  id: string;
  objectId?: string | null;
  type: string;
  content: string;
  positionX: number;
  positionY: number;
  width: number | null;
  height: number | null;
  pathData?: string | null;
}

/** An element as a save sends it. */
export interface ElementInput {
  objectId: string;
  type: ObjectKind;
  text: string;
  positionX: number;
  positionY: number;
  width: number;
  height: number;
  path?: PathCommand[];
}

const KINDS: readonly string[] = ['text', 'rectangle', 'circle', 'path'];
const PATH_LETTERS = 'MLQCZ';

/** Two decimals. */
export const rounded = (value: number) => Math.round(value * 100) / 100;

export function newObjectId(): string {
  return crypto.randomUUID();
}

const isNumber = (value: unknown): value is number =>
  typeof value === 'number' && Number.isFinite(value);

function pathCommands(value: unknown): PathCommand[] | null {
  if (!Array.isArray(value)) return null;
  for (const command of value) {
    if (!Array.isArray(command) || command.length === 0) return null;
    const [letter, ...numbers] = command as unknown[];
    if (typeof letter !== 'string' || letter.length !== 1 || !PATH_LETTERS.includes(letter))
      return null;
    if (!numbers.every(isNumber)) return null;
  }
  return value as PathCommand[];
}

/** A drawn object from outside (an operation or an element), or null when it is not one. */
export function drawnObject(value: unknown): DrawnObject | null {
  if (typeof value !== 'object' || value === null) return null;
  const o = value as Record<string, unknown>;
  if (typeof o.id !== 'string' || !o.id || typeof o.kind !== 'string' || !KINDS.includes(o.kind))
    return null;
  if (![o.left, o.top, o.width, o.height].every(isNumber)) return null;
  const object: DrawnObject = {
    id: o.id,
    kind: o.kind as ObjectKind,
    left: o.left as number,
    top: o.top as number,
    width: o.width as number,
    height: o.height as number,
  };
  if (object.kind === 'text') object.text = typeof o.text === 'string' ? o.text : '';
  if (object.kind === 'path') {
    const path = pathCommands(o.path);
    if (!path) return null;
    object.path = path;
  }
  return object;
}

/** The object a stored element rebuilds; null for kinds the canvas does not draw. */
export function objectOfElement(element: StoredElement): DrawnObject | null {
  let path: unknown;
  if (element.type === 'path') {
    try {
      path = JSON.parse(element.pathData ?? '');
    } catch {
      return null;
    }
  }
  return drawnObject({
    id: element.objectId || element.id,
    kind: element.type,
    left: element.positionX,
    top: element.positionY,
    width: element.width ?? 0,
    height: element.height ?? 0,
    text: element.content,
    path,
  });
}

export function elementOfObject(object: DrawnObject): ElementInput {
  const element: ElementInput = {
    objectId: object.id,
    type: object.kind,
    text: object.kind === 'text' ? (object.text ?? '') : '',
    positionX: object.left,
    positionY: object.top,
    width: object.width,
    height: object.height,
  };
  if (object.path) element.path = object.path;
  return element;
}

export function operation(
  type: DrawingOperation['type'],
  object: DrawnObject | { id: string },
  userId: string,
): DrawingOperation {
  return { id: newObjectId(), type, object, userId, timestamp: Date.now() };
}

/** What a received operation asks of this canvas; null for this user's own echo or a malformed one. */
export type RemoteChange =
  { type: 'add' | 'modify'; object: DrawnObject } | { type: 'delete'; id: string };

export function remoteChange(value: unknown, ownUserId: string): RemoteChange | null {
  if (typeof value !== 'object' || value === null) return null;
  const op = value as Partial<DrawingOperation>;
  if (op.userId === ownUserId) return null;
  if (op.type === 'delete') {
    const id = (op.object as { id?: unknown } | undefined)?.id;
    return typeof id === 'string' && id ? { type: 'delete', id } : null;
  }
  if (op.type !== 'add' && op.type !== 'modify') return null;
  const object = drawnObject(op.object);
  return object ? { type: op.type, object } : null;
}

export interface SaveBody {
  save: ElementInput[];
  remove: string[];
}

/**
 * The changes since the last save. Objects keep the order in which they were first noted, which is
 * their stacking order; an object removed again before any save was stored never needs removing.
 */
export class PendingChanges {
  private changed = new Map<string, DrawnObject>();
  private removed = new Set<string>();
  private stored = new Set<string>();

  /** Objects the server already holds (loaded, or saved earlier). */
  markStored(ids: Iterable<string>) {
    for (const id of ids) this.stored.add(id);
  }

  put(object: DrawnObject) {
    this.changed.set(object.id, object);
    this.removed.delete(object.id);
  }

  remove(id: string) {
    this.changed.delete(id);
    if (this.stored.has(id)) this.removed.add(id);
  }

  /** Forgets what changed, as clearing the surface does: stored objects stay stored. */
  forget() {
    this.changed.clear();
    this.removed.clear();
  }

  get empty() {
    return this.changed.size === 0 && this.removed.size === 0;
  }

  /** How a resync sees the object with this id. */
  state(id: string): LocalObject {
    return { id, unsaved: this.changed.has(id), stored: this.stored.has(id) };
  }

  /** Stored objects removed here since the last save. */
  get removedHere(): ReadonlySet<string> {
    return this.removed;
  }

  /** Objects the store no longer holds (removed elsewhere). */
  unstore(ids: Iterable<string>) {
    for (const id of ids) this.stored.delete(id);
  }

  /** Hands over what to send and starts a fresh list; `restore` puts it back if the send fails. */
  take(): SaveBody {
    const body = {
      save: [...this.changed.values()].map(elementOfObject),
      remove: [...this.removed],
    };
    this.forget();
    return body;
  }

  saved(body: SaveBody) {
    for (const element of body.save) this.stored.add(element.objectId);
    for (const id of body.remove) this.stored.delete(id);
  }

  /**
   * Puts back what a failed save carried, as the objects are now (`current` finds an object still on
   * the surface); changes made while it was under way stay, after it in the stacking order.
   */
  restore(body: SaveBody, current: (id: string) => DrawnObject | undefined) {
    const newer = new Map(this.changed);
    this.changed.clear();
    for (const { objectId } of body.save) {
      const object = current(objectId);
      if (object) this.changed.set(objectId, object);
    }
    for (const [id, object] of newer) this.changed.set(id, object);
    for (const id of body.remove) if (!this.changed.has(id)) this.removed.add(id);
  }
}

/** How many objects' operations wait for the channel at most. */
export const OFFLINE_OPERATION_LIMIT = 500;

/**
 * Operations made while the channel is down, sent once it is back: the latest one per object, in
 * the order the objects were last touched. An object added and then changed is still new to the
 * others; one added and deleted again never reaches them. Past `limit` objects the oldest are
 * dropped: the others still get them from the store after the next save.
 */
export class OfflineOperations {
  private operations = new Map<string, DrawingOperation>();

  constructor(private readonly limit = OFFLINE_OPERATION_LIMIT) {}

  get size() {
    return this.operations.size;
  }

  push(op: DrawingOperation) {
    const id = op.object.id;
    const earlier = this.operations.get(id);
    this.operations.delete(id);
    if (earlier?.type === 'add') {
      if (op.type === 'delete') return;
      op = { ...op, type: 'add' };
    }
    this.operations.set(id, op);
    for (const oldest of this.operations.keys()) {
      if (this.operations.size <= this.limit) break;
      this.operations.delete(oldest);
    }
  }

  /** Hands over everything waiting, oldest first, and starts empty. */
  drain(): DrawingOperation[] {
    const all = [...this.operations.values()];
    this.operations.clear();
    return all;
  }
}

/** An object on this surface as a resync sees it. */
export interface LocalObject {
  id: string;
  /** Changed here (or live) since the last save: this surface's version is kept. */
  unsaved: boolean;
  /** Known to be in the store: gone from it means someone removed it. */
  stored: boolean;
}

/**
 * What brings the surface in step with the store after the channel was down: stored objects it
 * lacks are added, those it holds unchanged are replaced by the stored version, and objects that
 * were stored but no longer are (removed elsewhere meanwhile) go, unless changed here since.
 * Objects removed here and not saved yet stay away.
 */
export function resyncPlan(
  local: LocalObject[],
  stored: DrawnObject[],
  removedHere: ReadonlySet<string>,
) {
  const here = new Map(local.map((object) => [object.id, object]));
  const storedIds = new Set(stored.map((object) => object.id));
  return {
    add: stored.filter((object) => !here.has(object.id) && !removedHere.has(object.id)),
    replace: stored.filter((object) => here.has(object.id) && !here.get(object.id)?.unsaved),
    remove: local
      .filter((object) => object.stored && !object.unsaved && !storedIds.has(object.id))
      .map((object) => object.id),
  };
}

/**
 * Calls `send` at most once per `interval` ms; the last call within an interval is sent at its end,
 * so the final position always arrives.
 */
export function throttled<A extends unknown[]>(send: (...args: A) => void, interval: number) {
  let last = 0;
  let timer: ReturnType<typeof setTimeout> | null = null;
  let pending: A | null = null;
  const fire = () => {
    timer = null;
    last = Date.now();
    if (pending) send(...pending);
    pending = null;
  };
  const call = (...args: A) => {
    pending = args;
    if (timer) return;
    const wait = interval - (Date.now() - last);
    if (wait <= 0) fire();
    else timer = setTimeout(fire, wait);
  };
  call.cancel = () => {
    if (timer) clearTimeout(timer);
    timer = null;
    pending = null;
  };
  return call;
}
