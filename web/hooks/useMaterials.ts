import { getJson, send, serverFirst, serverFirstTolerant, withQuery } from '@/hooks/http';
import { useInvalidateCurriculum } from '@/hooks/useCurriculum';
import { useMutation, useQuery, useQueryClient } from '@tanstack/react-query';

import type { Material } from '@/hooks/types';

/** Materials of one course, or all visible ones; an empty id still keys its own entry. */
export function useMaterials(courseId?: string) {
  return useQuery({
    queryKey: ['materials', courseId],
    queryFn: () =>
      getJson<Material[]>(
        withQuery('/api/materials', 'courseId', courseId),
        'Failed to fetch materials',
      ),
  });
}

/**
 * Creates a material from a plain object (JSON) or a multipart form carrying a file. A material made
 * for a curriculum unit (`topicId`) also refreshes the units, whose counts include it.
 */
export function useCreateMaterial() {
  const queryClient = useQueryClient();
  const invalidateCurriculum = useInvalidateCurriculum();
  return useMutation({
    mutationFn: (material: Record<string, unknown> | FormData) =>
      send<Material>('/api/materials', {
        method: 'POST',
        body: material,
        csrf: true,
        error: serverFirst('Failed to create material'),
      }),
    onSuccess: async (_, material) => {
      await queryClient.invalidateQueries({ queryKey: ['materials'] });
      if (!(material instanceof FormData) && material.topicId) await invalidateCurriculum();
    },
  });
}

/** Imports materials in one request: every item is stored or none. */
export function useBulkImportMaterials() {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: (items: unknown[]) =>
      send<unknown>('/api/materials/bulk', {
        method: 'POST',
        body: items,
        csrf: true,
        error: serverFirstTolerant('Upload failed'),
      }),
    onSuccess: () => queryClient.invalidateQueries({ queryKey: ['materials'] }),
  });
}
