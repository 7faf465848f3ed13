import { afterEach, describe, expect, it, vi } from 'vitest';
import { DesktopAIService, type DownloadProgress, type StreamChunk } from '@/lib/desktop-ai';

const encoder = new TextEncoder();

/** A response whose body yields the given byte blocks; `open` keeps it from ending afterwards. */
function streamed(blocks: (string | Uint8Array)[], { open = false } = {}) {
  const body = new ReadableStream<Uint8Array>({
    start(controller) {
      for (const block of blocks) {
        controller.enqueue(typeof block === 'string' ? encoder.encode(block) : block);
      }
      if (!open) controller.close();
    },
  });
  return new Response(body, { status: 200 });
}

const line = (content: string, done = false) =>
  JSON.stringify({ message: { role: 'assistant', content }, done }) + '\n';

function serve(response: Response | (() => Response)) {
  const fetchMock = vi.fn(async () => (typeof response === 'function' ? response() : response));
  vi.stubGlobal('fetch', fetchMock);
  return fetchMock;
}

const service = new DesktopAIService('http://ollama.test');

afterEach(() => vi.unstubAllGlobals());

describe('streamed chat', () => {
  it('reads lines however the bytes are cut and stops at done on a stream left open', async () => {
    const bytes = encoder.encode(line('Čaša ') + line('čaja') + line('', true));
    const cut = line('Čaša ').length + 3; // inside the second line's "č"
    serve(streamed([bytes.slice(0, 10), bytes.slice(10, cut), bytes.slice(cut)], { open: true }));
    const chunks: StreamChunk[] = [];
    const onError = vi.fn();
    await service.chatStream(
      [{ role: 'user', content: 'x' }],
      'llama2',
      (c) => chunks.push(c),
      onError,
    );
    expect(chunks.map((c) => c.content).join('')).toBe('Čaša čaja');
    expect(chunks.at(-1)?.done).toBe(true);
    expect(onError).not.toHaveBeenCalled();
  });

  it('treats an error line as an error, and a refused request by its status', async () => {
    serve(streamed([line('Začetek ') + JSON.stringify({ error: 'model crashed' }) + '\n']));
    const onError = vi.fn();
    await service.chatStream([], 'llama2', () => undefined, onError);
    expect(onError).toHaveBeenCalledWith(new Error('model crashed'));

    serve(new Response('', { status: 404 }));
    await service.chatStream([], 'llama2', () => undefined, onError);
    expect(onError).toHaveBeenLastCalledWith(new Error('Streaming failed: 404'));
  });
});

describe('model pull', () => {
  it('reports every progress line, two in one block included, and error lines as errors', async () => {
    const progress = (completed: number) =>
      JSON.stringify({ status: 'downloading', total: 100, completed }) + '\n';
    serve(streamed([progress(0) + progress(50), progress(100), '{"status":"success"}\n']));
    const seen: DownloadProgress[] = [];
    await service.pullModelWithProgress('phi', (p) => seen.push(p));
    expect(seen.map((p) => p.progress)).toEqual([undefined, 0.5, 1, undefined]);
    expect(seen.at(-1)?.status).toBe('success');

    serve(streamed(['{"status":"pulling manifest"}\n{"error":"file does not exist"}\n']));
    const onError = vi.fn();
    await service.pullModelWithProgress('nope', () => undefined, onError);
    expect(onError).toHaveBeenCalledWith(new Error('file does not exist'));
  });
});

describe('model availability', () => {
  const tags = (...names: string[]) =>
    new Response(JSON.stringify({ models: names.map((name) => ({ name })) }), { status: 200 });

  it.each([
    ['llama2', ['llama2:latest'], 'ollama'],
    ['llama2:7b', ['llama2:latest'], 'none'],
    ['gpt-4', ['llama2:latest'], 'openai'],
    ['mystery', ['llama2:latest'], 'none'],
  ])('%s among %j comes from %s', async (name, listed, source) => {
    serve(() => tags(...listed));
    expect((await service.checkModelAvailability(name)).source).toBe(source);
  });

  it('reports every model unavailable, cloud ones included, when no Ollama server answers', async () => {
    vi.stubGlobal('fetch', vi.fn().mockRejectedValue(new TypeError('Failed to fetch')));
    expect(await service.checkModelAvailability('gpt-4')).toEqual({
      available: false,
      source: 'none',
      model_name: 'gpt-4',
      error_message: 'Failed to fetch',
    });
  });
});
