/** Screen state over the AI service: chat, streamed chat, models, model status, downloads, embeddings. */
import { useCallback, useEffect, useRef, useState } from 'react';
import {
  aiService,
  type AIModelStatus,
  type DownloadProgress,
  type OllamaMessage,
  type OllamaModel,
  type StreamChunk,
} from '@/lib/desktop-ai';

const messageOf = (error: unknown, fallback: string) =>
  error instanceof Error && error.message ? error.message : fallback;

interface ChatOptions {
  model?: string;
  onError?: (error: Error) => void;
}

export function useAIChat({ model = 'llama2', onError }: ChatOptions = {}) {
  const [messages, setMessages] = useState<OllamaMessage[]>([]);
  const [isLoading, setIsLoading] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [currentModel, setModel] = useState(model);
  const messagesRef = useRef(messages);
  messagesRef.current = messages;

  /** Resolves true once the reply is in, false when the message got none. */
  const sendMessage = useCallback(
    async (content: string): Promise<boolean> => {
      if (!content.trim()) return false;
      setIsLoading(true);
      setError(null);
      const sent = [...messagesRef.current, { role: 'user', content }];
      messagesRef.current = sent;
      setMessages(sent);
      try {
        const reply = await aiService.chat(sent, currentModel);
        setMessages((list) => [...list, { role: 'assistant', content: reply }]);
        return true;
      } catch (failure) {
        setError(messageOf(failure, 'Unknown error occurred'));
        onError?.(failure instanceof Error ? failure : new Error('Unknown error occurred'));
        return false;
      } finally {
        setIsLoading(false);
      }
    },
    [currentModel, onError],
  );

  const clearMessages = useCallback(() => {
    setMessages([]);
    setError(null);
  }, []);

  return { messages, isLoading, error, sendMessage, clearMessages, setModel, currentModel };
}

interface StreamOptions {
  model?: string;
  onChunk?: (chunk: StreamChunk) => void;
  onComplete?: (fullResponse: string) => void;
  onError?: (error: Error) => void;
}

export function useAIStream({
  model = 'llama2',
  onChunk,
  onComplete,
  onError,
}: StreamOptions = {}) {
  const [messages, setMessages] = useState<OllamaMessage[]>([]);
  const [isStreaming, setIsStreaming] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [currentResponse, setCurrentResponse] = useState('');
  const [currentModel, setModel] = useState(model);
  const accumulated = useRef('');
  const streaming = useRef(false);
  const messagesRef = useRef(messages);
  messagesRef.current = messages;

  const sendMessage = useCallback(
    async (content: string) => {
      if (!content.trim() || streaming.current) return;
      streaming.current = true;
      setIsStreaming(true);
      setError(null);
      accumulated.current = '';
      const sent = [...messagesRef.current, { role: 'user', content }];
      messagesRef.current = sent;
      setMessages(sent);
      await aiService.chatStream(
        sent,
        currentModel,
        (chunk) => {
          accumulated.current += chunk.content;
          setCurrentResponse(accumulated.current);
          onChunk?.(chunk);
          if (chunk.done) {
            const full = accumulated.current;
            setMessages((list) => [...list, { role: 'assistant', content: full }]);
            setCurrentResponse('');
            onComplete?.(full);
          }
        },
        (failure) => {
          setError(messageOf(failure, 'Streaming failed'));
          onError?.(failure);
        },
      );
      streaming.current = false;
      setIsStreaming(false);
    },
    [currentModel, onChunk, onComplete, onError],
  );

  const stopStreaming = useCallback(() => {
    streaming.current = false;
    setIsStreaming(false);
  }, []);

  const clearMessages = useCallback(() => {
    setMessages([]);
    setError(null);
    setCurrentResponse('');
    accumulated.current = '';
  }, []);

  return {
    messages,
    isStreaming,
    error,
    currentResponse,
    sendMessage,
    clearMessages,
    stopStreaming,
    setModel,
    currentModel,
  };
}

export function useAIModels() {
  const [models, setModels] = useState<OllamaModel[]>([]);
  const [isLoading, setIsLoading] = useState(false);
  const [error, setError] = useState<string | null>(null);

  const refresh = useCallback(async () => {
    setIsLoading(true);
    setError(null);
    try {
      setModels(await aiService.listModels());
    } catch (failure) {
      setError(messageOf(failure, 'Failed to load models'));
    } finally {
      setIsLoading(false);
    }
  }, []);

  useEffect(() => {
    void refresh();
  }, [refresh]);

  return { models, isLoading, error, refresh };
}

export function useAIModelStatus() {
  const [status, setStatus] = useState<AIModelStatus | null>(null);
  const [isLoading, setIsLoading] = useState(false);
  const [error, setError] = useState<string | null>(null);

  const checkStatus = useCallback(async (modelName: string) => {
    setIsLoading(true);
    setError(null);
    try {
      setStatus(await aiService.checkModelAvailability(modelName));
    } catch (failure) {
      setError(messageOf(failure, 'Failed to check model status'));
    } finally {
      setIsLoading(false);
    }
  }, []);

  return { status, isLoading, error, checkStatus };
}

export function useAIModelDownload() {
  const [isDownloading, setIsDownloading] = useState(false);
  const [progress, setProgress] = useState<DownloadProgress | null>(null);
  const [error, setError] = useState<string | null>(null);

  const downloadModel = useCallback(async (modelName: string) => {
    setProgress(null);
    setError(null);
    setIsDownloading(true);
    await aiService.pullModelWithProgress(modelName, setProgress, (failure) =>
      setError(messageOf(failure, 'Download failed')),
    );
    setIsDownloading(false);
  }, []);

  return { isDownloading, progress, error, downloadModel };
}

export function useAIEmbedding(defaultModel = 'nomic-embed-text') {
  const [isLoading, setIsLoading] = useState(false);
  const [error, setError] = useState<string | null>(null);

  const generateEmbedding = useCallback(
    async (text: string, model?: string) => {
      setIsLoading(true);
      setError(null);
      try {
        return await aiService.generateEmbedding(text, model ?? defaultModel);
      } catch (failure) {
        setError(messageOf(failure, 'Embedding generation failed'));
        throw failure;
      } finally {
        setIsLoading(false);
      }
    },
    [defaultModel],
  );

  return { generateEmbedding, isLoading, error };
}
