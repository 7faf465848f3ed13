import { useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import { getJson, send, serverFirstTolerant } from '@/hooks/http';

export type PlagiarismSettings = Record<string, unknown>;

const KEY = ['plagiarism-settings'];

/** The settings read, plus `save`, whose answer replaces the cached settings without a refetch. */
export function usePlagiarismSettings() {
  const queryClient = useQueryClient();
  const query = useQuery({
    queryKey: KEY,
    queryFn: () =>
      getJson<PlagiarismSettings>(
        '/api/teacher/plagiarism-settings',
        'Failed to fetch plagiarism settings',
      ),
  });
  const save = useMutation({
    mutationFn: (settings: PlagiarismSettings) =>
      send<PlagiarismSettings>('/api/teacher/plagiarism-settings', {
        method: 'PUT',
        body: settings,
        csrf: true,
        error: serverFirstTolerant('Failed to save plagiarism settings'),
      }),
    onSuccess: (saved) => queryClient.setQueryData(KEY, saved),
  });
  return Object.assign(query, { save });
}
