/** The stored AI chat: the user's history, clearing it, storing single turns, and AI questions. */
import { useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import { getAllPages, send, serverFirstTolerant } from '@/hooks/http';
import { getApiUrl } from '@/lib/desktop-detect';

export interface StoredChatMessage {
  id: string;
  role: 'user' | 'assistant';
  content: string;
  createdAt: string;
}

const HISTORY_KEY = ['ai-chat'];

/** The whole history, oldest first, read window after window as the server answers it. */
export function useAIChatHistory() {
  return useQuery({
    queryKey: HISTORY_KEY,
    queryFn: async () => {
      const messages = await getAllPages<StoredChatMessage, { messages?: StoredChatMessage[] }>(
        '/api/ai/chat',
        'Failed to fetch chat history',
        (answer) => answer.messages ?? [],
      );
      return { messages, total: messages.length };
    },
  });
}

export function useClearAIChatHistory() {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: () =>
      send<{ deletedCount: number }>('/api/ai/chat', {
        method: 'DELETE',
        error: serverFirstTolerant('Failed to delete chat history'),
      }),
    onSuccess: () => queryClient.setQueryData(HISTORY_KEY, { messages: [], total: 0 }),
  });
}

/** Stores one turn as it is; the panel never waits for it. */
export function useStoreAIMessage() {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: (message: { role: 'user' | 'assistant'; content: string }) =>
      send<unknown>('/api/ai/chat', {
        method: 'POST',
        body: message,
        error: serverFirstTolerant('Failed to save message'),
      }),
    onSuccess: () => queryClient.invalidateQueries({ queryKey: HISTORY_KEY }),
  });
}

/** Asks the AI a question; the unread response streams the answer as plain text. */
export function askAIStream(query: string, context?: string): Promise<Response> {
  return fetch(getApiUrl('/api/ai/query-stream'), {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify(context ? { query, context } : { query }),
    credentials: 'include',
  });
}

/**
 * One AI question answered whole: `result` (or `response`) of the answer. With `materialId` the
 * server answers from that material (and names it at the end). Failures are returned as the page's
 * texts, never thrown.
 */
export async function askAI(query: string, materialId?: string): Promise<string> {
  let body: { result?: unknown; response?: unknown; error?: unknown };
  try {
    const response = await fetch(getApiUrl('/api/ai/query'), {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify(materialId ? { query, materialId } : { query }),
      credentials: 'include',
    });
    body = (await response.json()) as typeof body;
  } catch {
    return 'Napaka pri komunikaciji z AI';
  }
  const text = typeof body.result === 'string' ? body.result : body.response;
  if (typeof text === 'string' && text) return text;
  // The server's reason (no AI service reachable, for one) is worth more than the bare notice.
  return typeof body.error === 'string' && body.error
    ? `Napaka pri pridobivanju odgovora: ${body.error}`
    : 'Napaka pri pridobivanju odgovora';
}
