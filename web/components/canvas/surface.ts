/**
 * The drawing surface's side of the shared canvas: surface objects built from drawn objects and read
 * back from them, each carrying the drawing's id for it.
 */
import { Circle, type FabricObject, Path, Rect, type TComplexPathData, Textbox } from 'fabric';
import type { DrawnObject, ObjectKind, PathCommand } from '@/components/canvas/drawing';
import { rounded } from '@/components/canvas/drawing';

export const SURFACE_WIDTH = 1200;
export const SURFACE_HEIGHT = 800;
export const INK = '#000000';
export const PEN_WIDTH = 3;

// The outline keeps its width when the shape is resized, so a rebuilt shape looks the same.
const OUTLINE = { fill: 'transparent', stroke: INK, strokeWidth: 2, strokeUniform: true } as const;

// The drawing's id and kind of each surface object.
const ids = new WeakMap<FabricObject, string>();

export const idOf = (object: FabricObject) => ids.get(object);

export function tag(object: FabricObject, id: string) {
  ids.set(object, id);
  return object;
}

function kindOf(object: FabricObject): ObjectKind | null {
  if (object instanceof Textbox) return 'text';
  if (object instanceof Rect) return 'rectangle';
  if (object instanceof Circle) return 'circle';
  if (object instanceof Path) return 'path';
  return null;
}

/** The surface object a drawn object stands for, sized as drawn. */
export function surfaceObject(drawn: DrawnObject): FabricObject {
  const at = { left: drawn.left, top: drawn.top };
  let object: FabricObject;
  switch (drawn.kind) {
    case 'text':
      object = new Textbox(drawn.text ?? '', {
        ...at,
        width: drawn.width,
        fontSize: 20,
        fill: INK,
      });
      break;
    case 'rectangle':
      object = new Rect({ ...at, width: drawn.width, height: drawn.height, ...OUTLINE });
      break;
    case 'circle':
      object = new Circle({ ...at, radius: Math.min(drawn.width, drawn.height) / 2, ...OUTLINE });
      break;
    case 'path': {
      const path = new Path((drawn.path ?? []) as unknown as TComplexPathData, {
        fill: '',
        stroke: INK,
        strokeWidth: PEN_WIDTH,
        strokeLineCap: 'round',
        strokeLineJoin: 'round',
      });
      // The path's own extent is where its points lie; a resized stroke keeps its size by its scale.
      path.set({
        ...at,
        scaleX: path.width > 0 ? drawn.width / path.width : 1,
        scaleY: path.height > 0 ? drawn.height / path.height : 1,
      });
      object = path;
      break;
    }
  }
  object.setCoords();
  return tag(object, drawn.id);
}

/** What a surface object is, in the drawing's terms; null for objects the canvas does not keep. */
export function drawnOf(object: FabricObject): DrawnObject | null {
  const id = idOf(object);
  const kind = kindOf(object);
  if (!id || !kind) return null;
  const centre = object.getCenterPoint();
  const drawn: DrawnObject = {
    id,
    kind,
    left: centre.x,
    top: centre.y,
    width: object.width * object.scaleX,
    height: object.height * object.scaleY,
  };
  if (object instanceof Textbox) drawn.text = object.text;
  if (object instanceof Path) {
    // Two decimals keep long strokes small; pen points lie on half pixels anyway.
    drawn.path = (object.path as unknown as PathCommand[]).map(
      ([letter, ...numbers]) => [letter, ...numbers.map(rounded)] as PathCommand,
    );
  }
  return drawn;
}
