/**
 * The page-side AI service: the portal's chat and generation endpoints, and the Ollama HTTP API
 * (model list, streamed chat, model pull, embeddings) at the address fixed when the client is built.
 */
import { getApiUrl } from '@/lib/desktop-detect';
import { publicEnv } from '@/lib/public-env';

export interface OllamaMessage {
  role: string;
  content: string;
}

export interface OllamaModel {
  name: string;
  size: number;
  digest: string;
  details: {
    format: string;
    family: string;
    families?: string[];
    parameter_size: string;
    quantization_level: string;
  };
}

export interface AIModelStatus {
  available: boolean;
  source: 'ollama' | 'openai' | 'none';
  model_name: string;
  error_message?: string;
}

export interface DownloadProgress {
  model_name: string;
  status: string;
  progress?: number;
  total_size?: number;
  downloaded_size?: number;
  error_message?: string;
}

export interface StreamChunk {
  content: string;
  done: boolean;
}

const OPENAI_MODELS = ['gpt-3.5-turbo', 'gpt-4', 'gpt-4-turbo-preview'];
const AVAILABILITY_TIMEOUT_MS = 5000;

const asError = (error: unknown, fallback: string) =>
  error instanceof Error ? error : new Error(fallback);

/** Ollama lists tagged names: a name without a tag means its ":latest". */
export function sameModel(listed: string, requested: string): boolean {
  if (listed === requested) return true;
  return !requested.includes(':') && listed === `${requested}:latest`;
}

/**
 * Reads a newline-delimited JSON body line by line, however the bytes are cut (a line or a
 * character may span reads). `onLine` returns true to stop reading.
 */
async function readJsonLines(
  body: ReadableStream<Uint8Array>,
  onLine: (value: Record<string, unknown>) => boolean,
  warning: string,
): Promise<void> {
  const reader = body.getReader();
  const decoder = new TextDecoder();
  let buffer = '';
  try {
    for (;;) {
      const { value, done } = await reader.read();
      if (done) return;
      buffer += decoder.decode(value, { stream: true });
      const lines = buffer.split('\n');
      buffer = lines.pop() ?? '';
      for (const line of lines) {
        if (!line.trim()) continue;
        let parsed: unknown;
        try {
          parsed = JSON.parse(line);
        } catch (error) {
          console.warn(warning, error);
          continue;
        }
        if (parsed && typeof parsed === 'object' && onLine(parsed as Record<string, unknown>)) {
          return;
        }
      }
    }
  } finally {
    // A done line may come before the server closes: stop reading without waiting for it.
    reader.cancel().catch(() => undefined);
  }
}

/** An `{"error": …}` line of a stream. */
function streamedError(value: Record<string, unknown>): Error | null {
  return typeof value.error === 'string' ? new Error(value.error) : null;
}

export class DesktopAIService {
  constructor(readonly ollamaBaseUrl: string = publicEnv.ollamaBaseUrl) {}

  private ollama(path: string) {
    return `${this.ollamaBaseUrl.replace(/\/+$/, '')}${path}`;
  }

  private async postPortal(path: string, body: unknown) {
    return fetch(getApiUrl(path), {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify(body),
      credentials: 'include',
    });
  }

  async chat(messages: OllamaMessage[], model: string): Promise<string> {
    const response = await this.postPortal('/api/ai/chat', { messages, model });
    if (!response.ok) throw new Error(`AI chat failed: ${response.status}`);
    return ((await response.json()) as { response: string }).response;
  }

  async generateContent(prompt: string, model: string): Promise<string> {
    const response = await this.postPortal('/api/ai/generate', { prompt, model });
    if (!response.ok) throw new Error(`Content generation failed: ${response.status}`);
    return ((await response.json()) as { response: string }).response;
  }

  async checkAvailability(): Promise<boolean> {
    try {
      const response = await fetch(this.ollama('/api/tags'), {
        signal: AbortSignal.timeout(AVAILABILITY_TIMEOUT_MS),
      });
      return response.ok;
    } catch {
      return false;
    }
  }

  async listModels(): Promise<OllamaModel[]> {
    const response = await fetch(this.ollama('/api/tags'));
    if (!response.ok) throw new Error(`Failed to list models: ${response.status}`);
    const body = (await response.json()) as { models?: OllamaModel[] };
    return body.models ?? [];
  }

  async checkModelAvailability(modelName: string): Promise<AIModelStatus> {
    try {
      const models = await this.listModels();
      if (models.some((model) => sameModel(model.name, modelName))) {
        return { available: true, source: 'ollama', model_name: modelName };
      }
      if (OPENAI_MODELS.includes(modelName)) {
        return { available: true, source: 'openai', model_name: modelName };
      }
      return {
        available: false,
        source: 'none',
        model_name: modelName,
        error_message: 'Model not available',
      };
    } catch (error) {
      return {
        available: false,
        source: 'none',
        model_name: modelName,
        error_message: error instanceof Error ? error.message : 'Unknown error',
      };
    }
  }

  /** POSTs to Ollama and answers the streamed body; a refusal throws "<failed>: <status>". */
  private async openStream(path: string, body: object, failed: string) {
    const response = await fetch(this.ollama(path), {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify(body),
    });
    if (!response.ok) throw new Error(`${failed}: ${response.status}`);
    if (!response.body) throw new Error('No response body');
    return response.body;
  }

  async chatStream(
    messages: OllamaMessage[],
    model: string,
    onChunk: (chunk: StreamChunk) => void,
    onError?: (error: Error) => void,
  ): Promise<void> {
    try {
      const body = await this.openStream(
        '/api/chat',
        { model, messages, stream: true },
        'Streaming failed',
      );
      let failure: Error | null = null;
      await readJsonLines(
        body,
        (line) => {
          failure = streamedError(line);
          if (failure) return true;
          const message = line.message as { content?: unknown } | undefined;
          const content = typeof message?.content === 'string' ? message.content : '';
          const done = line.done === true;
          onChunk({ content, done });
          return done;
        },
        'Failed to parse streaming response:',
      );
      if (failure) throw failure;
    } catch (error) {
      onError?.(asError(error, 'Streaming failed'));
    }
  }

  async pullModelWithProgress(
    modelName: string,
    onProgress: (progress: DownloadProgress) => void,
    onError?: (error: Error) => void,
  ): Promise<void> {
    try {
      const body = await this.openStream(
        '/api/pull',
        { name: modelName, stream: true },
        'Model pull failed',
      );
      let failure: Error | null = null;
      await readJsonLines(
        body,
        (line) => {
          failure = streamedError(line);
          if (failure) return true;
          const total = typeof line.total === 'number' ? line.total : undefined;
          const completed = typeof line.completed === 'number' ? line.completed : undefined;
          onProgress({
            model_name: modelName,
            status: typeof line.status === 'string' ? line.status : 'unknown',
            progress: total && completed ? completed / total : undefined,
            total_size: total,
            downloaded_size: completed,
          });
          return false;
        },
        'Failed to parse progress response:',
      );
      if (failure) throw failure;
    } catch (error) {
      onError?.(asError(error, 'Model pull failed'));
    }
  }

  async generateEmbedding(text: string, model: string): Promise<number[]> {
    const response = await fetch(this.ollama('/api/embeddings'), {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ model, prompt: text }),
    });
    if (!response.ok) throw new Error(`Embedding generation failed: ${response.status}`);
    const body = (await response.json()) as { embedding?: number[] };
    return body.embedding ?? [];
  }
}

export const aiService = new DesktopAIService();
