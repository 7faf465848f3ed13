/** Hooks of the shared canvas: its stored elements, and saving what changed on it. */
import { useMutation, useQuery } from '@tanstack/react-query';
import type { SaveBody, StoredElement } from '@/components/canvas/drawing';
import { getAllPages, send, serverFirstTolerant } from '@/hooks/http';

const elementsPath = (canvasId: string) => `/api/groups/canvases/${canvasId}/elements`;

/**
 * Every stored element, window after window (the server answers a canvas in windows; its element count
 * is capped). Read afresh whenever a canvas is built: the surface, not the cache, holds the drawing after that.
 */
export function useCanvasElements(canvasId: string) {
  return useQuery({
    queryKey: ['canvas-elements', canvasId],
    queryFn: () =>
      getAllPages<StoredElement>(elementsPath(canvasId), 'Failed to fetch canvas elements'),
    enabled: Boolean(canvasId),
    gcTime: 0,
    staleTime: 0,
    refetchOnWindowFocus: false,
    refetchOnReconnect: false,
  });
}

/** Sends the objects added or changed since the last save and those removed, in one request. */
export function useSaveCanvasChanges(canvasId: string) {
  return useMutation({
    mutationFn: (changes: SaveBody) =>
      send<{ saved: number; removed: number }>(elementsPath(canvasId), {
        method: 'PATCH',
        body: changes,
        error: serverFirstTolerant('Failed to save element'),
      }),
  });
}
