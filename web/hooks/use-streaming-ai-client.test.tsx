import { act, renderHook } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { useStreamingAIClient } from '@/hooks/use-streaming-ai-client';

const encoder = new TextEncoder();

/** One block per read; then the end, or a broken connection. */
function body(blocks: string[], { breakOff = false } = {}) {
  const pending = [...blocks];
  return new ReadableStream<Uint8Array>({
    pull(controller) {
      const next = pending.shift();
      if (next !== undefined) controller.enqueue(encoder.encode(next));
      else if (breakOff) controller.error(new TypeError('network error'));
      else controller.close();
    },
  });
}

async function run(response: Response) {
  const hook = renderHook(() => useStreamingAIClient());
  await act(() => hook.result.current.streamResponse(async () => response));
  return hook.result.current;
}

describe('useStreamingAIClient', () => {
  it.each([
    ['a body text', new Response('oops', { status: 500 }), 'oops'],
    ['an empty body', new Response('', { status: 500 }), 'AI query failed'],
    ['a JSON error', new Response('{"error":"Preveč zahtev"}', { status: 429 }), 'Preveč zahtev'],
  ])('reports a refusal with %s', async (_, response, error) => {
    const state = await run(response);
    expect(state.error).toBe(error);
    expect(state.isStreaming).toBe(false);
  });

  it('joins plain text as it is and server-sent events split across reads', async () => {
    const plain = await run(new Response(body(['Pozdrav, ', 'data: svet'])));
    expect(plain.response).toBe('Pozdrav, data: svet');
    const event = (content: string) =>
      `data: ${JSON.stringify({ choices: [{ delta: { content } }] })}\n\n`;
    const split = event('B');
    const sse = await run(
      new Response(
        body([event('A') + split.slice(0, 12), split.slice(12), 'data: [DONE]\n\n', event('C')]),
        { headers: { 'Content-Type': 'text/event-stream' } },
      ),
    );
    expect(sse.response).toBe('AB');
  });

  it('keeps the text of an answer that breaks off and reports the failure', async () => {
    const state = await run(new Response(body(['Del odgovora'], { breakOff: true })));
    expect(state.response).toBe('Del odgovora');
    expect(state.error).toBe('network error');
  });
});
