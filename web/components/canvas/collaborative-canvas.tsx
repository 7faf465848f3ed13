/**
 * The shared drawing board of a study group and of the community section: users draw freehand,
 * place rectangles, circles and text boxes, and see each other's objects and cursors live. Saving
 * stores what changed since the last save; loading rebuilds the stored objects in stacking order.
 */
import { ActiveSelection, Canvas, type FabricObject, PencilBrush, Textbox } from 'fabric';
import {
  Circle as CircleIcon,
  Pencil,
  RotateCcw,
  Save,
  Square,
  Trash2,
  Type,
  ZoomIn,
  ZoomOut,
} from 'lucide-react';
import { useCallback, useEffect, useRef, useState } from 'react';
import {
  type DrawnObject,
  type RemoteChange,
  newObjectId,
  objectOfElement,
  OfflineOperations,
  operation,
  PendingChanges,
  remoteChange,
  resyncPlan,
  throttled,
} from '@/components/canvas/drawing';
import {
  drawnOf,
  idOf,
  INK,
  PEN_WIDTH,
  SURFACE_HEIGHT,
  SURFACE_WIDTH,
  surfaceObject,
  tag,
} from '@/components/canvas/surface';
import { Badge } from '@/components/ui/badge';
import { Button } from '@/components/ui/button';
import { Card, CardContent, CardHeader, CardTitle } from '@/components/ui/card';
import { useCanvasElements, useSaveCanvasChanges } from '@/hooks/useCanvas';
import { useRealtime } from '@/hooks/useRealtime';
import { cn } from '@/lib/utils';

type Tool = 'pen' | 'rectangle' | 'circle' | 'text';

interface CanvasUser {
  id: string;
  name: string;
  cursor: { x: number; y: number };
  color: string;
}

export interface CollaborativeCanvasProps {
  canvasId: string;
  groupId: string;
  userId: string;
  userName: string;
  className?: string;
}

const MIN_ZOOM = 0.1;
const MAX_ZOOM = 3;
const ZOOM_STEP = 1.2;
/** Cursor positions go out at most this often. */
const CURSOR_INTERVAL_MS = 50;
const BACKGROUND = '#ffffff';

/** A fresh board for every canvas, group, user and name: the surface, presence and zoom start over. */
export function CollaborativeCanvas(props: CollaborativeCanvasProps) {
  const { canvasId, groupId, userId, userName } = props;
  return <CanvasBoard key={JSON.stringify([canvasId, groupId, userId, userName])} {...props} />;
}

const isCanvasUser = (value: unknown): value is CanvasUser => {
  const user = value as Partial<CanvasUser> | null;
  return typeof user?.id === 'string' && typeof user.name === 'string';
};

// The group only names the board (see above): the canvas's access follows it on the server.
function CanvasBoard({ canvasId, userId, userName, className = '' }: CollaborativeCanvasProps) {
  const host = useRef<HTMLDivElement>(null);
  const [surface, setSurface] = useState<Canvas | null>(null);
  const pending = useRef(new PendingChanges());
  // What was drawn while the channel was down, for the others once it is back.
  const offline = useRef(new OfflineOperations());
  const everConnected = useRef(false);
  const loaded = useRef(false);
  const [tool, setTool] = useState<Tool>('pen');
  const [zoom, setZoom] = useState(1);
  const [users, setUsers] = useState<CanvasUser[]>([]);
  const elements = useCanvasElements(canvasId);
  const saveChanges = useSaveCanvasChanges(canvasId);

  const objectWithId = useCallback(
    (id: string) => surface?.getObjects().find((object) => idOf(object) === id),
    [surface],
  );

  const applyRemote = (change: RemoteChange) => {
    if (!surface) return;
    if (change.type === 'delete') {
      const gone = objectWithId(change.id);
      if (gone) surface.remove(gone);
      pending.current.remove(change.id);
    } else {
      // A changed object is rebuilt in its place in the stacking order.
      const old = objectWithId(change.object.id);
      const fresh = surfaceObject(change.object);
      if (old) {
        const index = surface.getObjects().indexOf(old);
        surface.remove(old);
        surface.insertAt(index, fresh);
      } else {
        surface.add(fresh);
      }
      pending.current.put(change.object);
    }
    surface.requestRenderAll();
  };

  /** Reads the stored objects again and brings the surface in step with them. */
  const resync = async () => {
    const { data } = await elements.refetch();
    if (!surface || !data) return;
    const stored = data.map(objectOfElement).filter((o): o is DrawnObject => o !== null);
    const local = surface
      .getObjects()
      .map(idOf)
      .filter((id): id is string => Boolean(id))
      .map((id) => pending.current.state(id));
    const plan = resyncPlan(local, stored, pending.current.removedHere);
    for (const object of plan.replace) {
      const old = objectWithId(object.id);
      if (!old) continue;
      const index = surface.getObjects().indexOf(old);
      surface.remove(old);
      surface.insertAt(index, surfaceObject(object));
    }
    for (const object of plan.add) surface.add(surfaceObject(object));
    for (const id of plan.remove) {
      const gone = objectWithId(id);
      if (gone) surface.remove(gone);
    }
    pending.current.unstore(plan.remove);
    pending.current.markStored(stored.map((object) => object.id));
    surface.requestRenderAll();
  };

  const realtime = useRealtime(userId, {
    connect: () => {
      realtime.emit('join-canvas', { canvasId, userId, userName });
      for (const op of offline.current.drain()) {
        if (!realtime.emit('drawing-operation', op)) offline.current.push(op);
      }
      // After a reconnect: what the others saved meanwhile (the first load covers the first connect).
      if (everConnected.current) void resync();
      everConnected.current = true;
    },
    // The connection outlives the board: the others see this user go.
    leave: () => {
      realtime.emit('leave-canvas', {});
    },
    'user-joined-canvas': (user: unknown) => {
      if (!isCanvasUser(user) || user.id === userId) return;
      setUsers((list) => [...list.filter((u) => u.id !== user.id), user]);
    },
    'user-left-canvas': (id: unknown) => setUsers((list) => list.filter((u) => u.id !== id)),
    'cursor-update': (update: { userId?: unknown; cursor?: { x?: unknown; y?: unknown } }) => {
      const { x, y } = update?.cursor ?? {};
      if (typeof x !== 'number' || typeof y !== 'number') return;
      setUsers((list) =>
        list.map((u) => (u.id === update.userId ? { ...u, cursor: { x, y } } : u)),
      );
    },
    'drawing-operation': (op: unknown) => {
      const change = remoteChange(op, userId);
      if (change) applyRemote(change);
    },
  });

  // Announcing goes through the latest connection state.
  const announce = useRef(
    (_type: 'add' | 'modify' | 'delete', _object: DrawnObject | { id: string }) => {},
  );
  announce.current = (type, object) => {
    const op = operation(type, object, userId);
    if (!realtime.emit('drawing-operation', op)) offline.current.push(op);
  };
  const sendCursor = useRef(throttled((_x: number, _y: number) => {}, CURSOR_INTERVAL_MS));
  const emit = useRef(realtime.emit);
  emit.current = realtime.emit;

  // The surface, built once per board and released with it.
  useEffect(() => {
    // The surface takes over its element, so it gets one of its own rather than one React renders.
    const element = document.createElement('canvas');
    element.setAttribute('aria-label', 'Drawing surface');
    host.current?.prepend(element);
    const canvas = new Canvas(element, {
      width: SURFACE_WIDTH,
      height: SURFACE_HEIGHT,
      backgroundColor: BACKGROUND,
      preserveObjectStacking: true,
      isDrawingMode: true,
      selection: false,
    });
    const brush = new PencilBrush(canvas);
    brush.color = INK;
    brush.width = PEN_WIDTH;
    canvas.freeDrawingBrush = brush;

    const local = (type: 'add' | 'modify', object: FabricObject) => {
      const drawn = drawnOf(object);
      if (!drawn) return;
      pending.current.put(drawn);
      announce.current(type, drawn);
    };
    canvas.on('path:created', ({ path }) => local('add', tag(path, newObjectId())));
    canvas.on('object:modified', ({ target }) => {
      if (target instanceof ActiveSelection) {
        // Positions inside a selection are relative to it; released, they are the surface's again.
        const objects = target.getObjects();
        canvas.discardActiveObject();
        objects.forEach((object) => local('modify', object));
        canvas.setActiveObject(new ActiveSelection(objects, { canvas }));
      } else {
        local('modify', target);
      }
    });
    canvas.on('text:editing:exited', ({ target }) => local('modify', target));
    const cursor = throttled(
      (x: number, y: number) => emit.current('cursor-move', { x, y }),
      CURSOR_INTERVAL_MS,
    );
    sendCursor.current = cursor;
    canvas.on('mouse:move', ({ e }) => {
      const point = canvas.getScenePoint(e);
      cursor(Math.round(point.x), Math.round(point.y));
    });
    setSurface(canvas);
    return () => {
      cursor.cancel();
      setSurface(null);
      const wrapper = canvas.wrapperEl;
      void canvas.dispose().finally(() => {
        wrapper.remove();
        element.remove();
      });
    };
  }, []);

  // Stored objects, once, in the order the server lists them (their stacking order).
  useEffect(() => {
    if (!surface || loaded.current) return;
    if (elements.error) {
      loaded.current = true;
      console.error('Failed to load canvas elements:', elements.error);
      return;
    }
    if (!elements.data || !elements.isFetchedAfterMount) return;
    loaded.current = true;
    const drawn = elements.data.map(objectOfElement).filter((o): o is DrawnObject => o !== null);
    const present = new Set(surface.getObjects().map(idOf));
    const behind = drawn.filter((object) => !present.has(object.id)).map(surfaceObject);
    // Objects that arrived live before the load stay on top of the stored ones.
    behind.forEach((object, index) => surface.insertAt(index, object));
    pending.current.markStored(drawn.map((object) => object.id));
    surface.requestRenderAll();
  }, [surface, elements.data, elements.error, elements.isFetchedAfterMount]);

  // Selected objects go with Delete or Backspace, unless a text is being typed.
  useEffect(() => {
    if (!surface) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== 'Delete' && event.key !== 'Backspace') return;
      const target = event.target as HTMLElement | null;
      if (target?.closest('input, textarea, [contenteditable="true"]')) return;
      const active = surface.getActiveObject();
      if (!active || (active instanceof Textbox && active.isEditing)) return;
      const chosen = active instanceof ActiveSelection ? active.getObjects() : [active];
      surface.discardActiveObject();
      for (const object of chosen) {
        const id = idOf(object);
        surface.remove(object);
        if (!id) continue;
        pending.current.remove(id);
        announce.current('delete', { id });
      }
      surface.requestRenderAll();
      event.preventDefault();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [surface]);

  const chooseTool = (next: Tool) => {
    setTool(next);
    if (!surface) return;
    surface.isDrawingMode = next === 'pen';
    surface.selection = next !== 'pen';
    if (next === 'pen') {
      surface.discardActiveObject();
      surface.requestRenderAll();
      return;
    }
    const shape: DrawnObject = {
      id: newObjectId(),
      kind: next,
      left: 100,
      top: 100,
      width: next === 'text' ? 200 : 100,
      height: next === 'text' ? 0 : 100,
      text: next === 'text' ? 'Enter text' : undefined,
    };
    const object = surfaceObject(shape);
    surface.add(object);
    surface.setActiveObject(object);
    surface.requestRenderAll();
    const drawn = drawnOf(object);
    if (!drawn) return;
    pending.current.put(drawn);
    announce.current('add', drawn);
  };

  const applyZoom = (factor: number) => {
    const next = Math.min(MAX_ZOOM, Math.max(MIN_ZOOM, factor));
    setZoom(next);
    if (!surface) return;
    surface.setViewportTransform([next, 0, 0, next, 0, 0]);
    surface.setDimensions({ width: SURFACE_WIDTH * next, height: SURFACE_HEIGHT * next });
  };

  const clear = () => {
    if (!surface) return;
    surface.clear();
    surface.backgroundColor = BACKGROUND;
    surface.requestRenderAll();
    // Stored objects come back on the next load; nothing is sent.
    pending.current.forget();
  };

  const save = async () => {
    const changes = pending.current.take();
    try {
      if (changes.save.length > 0 || changes.remove.length > 0)
        await saveChanges.mutateAsync(changes);
      pending.current.saved(changes);
      window.alert('Canvas saved successfully!');
    } catch (error) {
      pending.current.restore(changes, (id) => {
        const object = objectWithId(id);
        return (object && drawnOf(object)) || undefined;
      });
      console.error('Failed to save canvas:', error);
      window.alert('Failed to save canvas');
    }
  };

  const toolButton = (value: Tool, label: string, Icon: typeof Pencil) => (
    <Button
      key={value}
      size="icon"
      variant={tool === value ? 'default' : 'outline'}
      aria-label={label}
      aria-pressed={tool === value}
      title={label}
      onClick={() => chooseTool(value)}
    >
      <Icon className="size-4" aria-hidden />
    </Button>
  );

  return (
    <div className={cn('space-y-4', className)}>
      <div className="flex flex-wrap items-center justify-between gap-3">
        <div className="flex flex-wrap items-center gap-2">
          <h3 className="text-lg font-semibold">Collaborative Canvas</h3>
          <Badge variant={realtime.connected ? 'default' : 'outline'}>
            {realtime.connected ? 'Connected' : 'Disconnected'}
          </Badge>
          <span className="text-sm text-muted-foreground" data-testid="canvas-online">
            {users.length + 1} online
          </span>
        </div>
        <div className="flex flex-wrap items-center gap-1" role="toolbar" aria-label="Canvas tools">
          {toolButton('pen', 'Pen', Pencil)}
          {toolButton('rectangle', 'Rectangle', Square)}
          {toolButton('circle', 'Circle', CircleIcon)}
          {toolButton('text', 'Text', Type)}
          <span className="mx-1 h-6 w-px bg-border" aria-hidden />
          <Button
            size="icon"
            variant="outline"
            aria-label="Zoom in"
            title="Zoom in"
            onClick={() => applyZoom(zoom * ZOOM_STEP)}
          >
            <ZoomIn className="size-4" aria-hidden />
          </Button>
          <Button
            size="icon"
            variant="outline"
            aria-label="Zoom out"
            title="Zoom out"
            onClick={() => applyZoom(zoom / ZOOM_STEP)}
          >
            <ZoomOut className="size-4" aria-hidden />
          </Button>
          <Button
            size="icon"
            variant="outline"
            aria-label="Reset zoom"
            title="Reset zoom"
            onClick={() => applyZoom(1)}
          >
            <RotateCcw className="size-4" aria-hidden />
          </Button>
          <span className="mx-1 h-6 w-px bg-border" aria-hidden />
          <Button size="sm" onClick={() => void save()} disabled={saveChanges.isPending}>
            <Save className="size-4" aria-hidden />
            Save
          </Button>
          <Button size="sm" variant="outline" onClick={clear}>
            <Trash2 className="size-4" aria-hidden />
            Clear
          </Button>
        </div>
      </div>

      <div
        // Its width comes from the page, never from the surface: in a dialog or a grid the surface
        // would otherwise widen everything around it.
        className="max-h-[70vh] w-full overflow-auto rounded-lg border bg-muted/30 [contain:inline-size]"
        data-testid="canvas-frame"
      >
        {/* The surface keeps its own size (the page's base styles would shrink it to the frame). */}
        <div className="relative w-fit [&_canvas]:max-w-none" ref={host}>
          {users.map((user) => (
            <div
              key={user.id}
              className="pointer-events-none absolute"
              style={{ left: user.cursor.x * zoom - 2, top: user.cursor.y * zoom - 2 }}
              data-testid="canvas-cursor"
              data-user={user.id}
            >
              <span
                className="block size-3 rounded-full border-2 border-white shadow"
                style={{ backgroundColor: user.color }}
              />
              <span className="mt-1 block whitespace-nowrap rounded bg-gray-900 px-1.5 py-0.5 text-xs text-white">
                {user.name}
              </span>
            </div>
          ))}
        </div>
      </div>

      {users.length > 0 && (
        <Card>
          <CardHeader className="pb-2">
            <CardTitle className="text-base">Online Users</CardTitle>
          </CardHeader>
          <CardContent>
            <ul className="flex flex-wrap gap-3">
              {users.map((user) => (
                <li key={user.id} className="flex items-center gap-2 text-sm">
                  <span
                    className="size-3 rounded-full"
                    style={{ backgroundColor: user.color }}
                    aria-hidden
                  />
                  {user.name}
                </li>
              ))}
            </ul>
          </CardContent>
        </Card>
      )}
    </div>
  );
}
