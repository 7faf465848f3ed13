/** The shared canvas, loaded with its drawing library only when a canvas is opened. */
import { lazy, Suspense } from 'react';
import type { CollaborativeCanvasProps } from '@/components/canvas/collaborative-canvas';

const Board = lazy(async () => ({
  default: (await import('@/components/canvas/collaborative-canvas')).CollaborativeCanvas,
}));

export function CollaborativeCanvas(props: CollaborativeCanvasProps) {
  return (
    <Suspense fallback={<p className="text-sm text-muted-foreground">Loading canvas...</p>}>
      <Board {...props} />
    </Suspense>
  );
}
