import { useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import { getJson, send, serverFirst, withQuery } from '@/hooks/http';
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

/** Creates a material from a plain object (JSON) or a multipart form carrying a file. */
export function useCreateMaterial() {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: (material: Record<string, unknown> | FormData) =>
      send<Material>('/api/materials', {
        method: 'POST',
        body: material,
        csrf: true,
        error: serverFirst('Failed to create material'),
      }),
    onSuccess: () => queryClient.invalidateQueries({ queryKey: ['materials'] }),
  });
}
