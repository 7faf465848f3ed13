/**
 * Reads a streamed AI answer: plain text shown as it arrives, or an OpenAI-style server-sent-events
 * stream when the answer is one.
 */
import { useCallback, useState } from 'react';

/** The reason in a refusal's body: its `error` when it is JSON, else the text itself. */
function refusalText(body: string): string {
  try {
    const parsed = JSON.parse(body) as { error?: unknown };
    if (typeof parsed.error === 'string' && parsed.error) return parsed.error;
  } catch {
    // plain text
  }
  return body || 'AI query failed';
}

export function useStreamingAIClient() {
  const [response, setResponse] = useState('');
  const [isStreaming, setIsStreaming] = useState(false);
  const [error, setError] = useState<string | null>(null);

  /** Resolves true when an answer came (whole or broken off), false when none did. */
  const streamResponse = useCallback(async (queryFn: () => Promise<Response>) => {
    setIsStreaming(true);
    setResponse('');
    setError(null);
    let text = '';
    try {
      const answer = await queryFn();
      if (!answer.ok) throw new Error(refusalText(await answer.text().catch(() => '')));
      if (!answer.body) throw new Error('No response body');
      const reader = answer.body.getReader();
      const decoder = new TextDecoder();
      // Server-sent events only when the answer says so: a plain-text answer is shown as it is,
      // whatever it contains. Event lines split across reads wait for their end.
      const events = answer.headers.get('content-type')?.includes('text/event-stream') ?? false;
      let pending = '';
      let finished = false;
      while (!finished) {
        const { value, done } = await reader.read();
        if (done) break;
        const block = decoder.decode(value, { stream: true });
        if (!events) {
          text += block;
          setResponse(text);
          continue;
        }
        pending += block;
        const lines = pending.split('\n');
        pending = lines.pop() ?? '';
        for (const line of lines) {
          if (!line.startsWith('data: ')) continue;
          const data = line.slice(6).trim();
          if (data === '[DONE]') {
            finished = true;
            break;
          }
          try {
            const event = JSON.parse(data) as {
              choices?: { delta?: { content?: string } }[];
            };
            const piece = event.choices?.[0]?.delta?.content;
            if (piece) {
              text += piece;
              setResponse(text);
            }
          } catch (failure) {
            console.error('Error parsing SSE data:', failure);
          }
        }
      }
    } catch (failure) {
      setError(failure instanceof Error && failure.message ? failure.message : 'Unknown error');
      return text !== '';
    } finally {
      setIsStreaming(false);
    }
    return true;
  }, []);

  const clearResponse = useCallback(() => {
    setResponse('');
    setError(null);
  }, []);

  return { response, isStreaming, error, streamResponse, clearResponse };
}
