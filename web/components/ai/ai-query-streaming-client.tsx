import { Loader2, Send } from 'lucide-react';
import { type FormEvent, useEffect, useRef, useState } from 'react';
import { z } from 'zod/mini';
import { ChatBubble } from '@/components/ai/chat-bubble';
import { Button } from '@/components/ui/button';
import { Textarea } from '@/components/ui/textarea';
import {
  type StoredChatMessage,
  useAIChatHistory,
  useStoreAIMessage,
} from '@/hooks/use-ai-chat-history';
import { useStreamingAIClient } from '@/hooks/use-streaming-ai-client';
import { useDraft } from '@/hooks/useDraft';

export const NEW_CONVERSATION_KEY = 'ai-new-conversation';

interface Props {
  onQuery: (query: string) => Promise<Response>;
  placeholder?: string;
}

/** A question panel: streams the answer of `onQuery` and shows the stored chat history under it. */
export function AIQueryStreamingClient({ onQuery, placeholder = 'Vnesite vprašanje...' }: Props) {
  const history = useAIChatHistory();
  const storeMessage = useStoreAIMessage();
  const { response, isStreaming, error, streamResponse, clearResponse } = useStreamingAIClient();
  // Kept as a draft while typed; a question that got no answer comes back to it, to be asked again.
  const { value: input, set: setInput } = useDraft('ai-question', z.string(), '');
  const [shown, setShown] = useState<StoredChatMessage[]>([]);
  const [newConversation, setNewConversation] = useState(
    () => localStorage.getItem(NEW_CONVERSATION_KEY) === 'true',
  );

  useEffect(() => {
    localStorage.setItem(NEW_CONVERSATION_KEY, String(newConversation));
  }, [newConversation]);

  useEffect(() => {
    if (history.data && !newConversation) setShown(history.data.messages);
  }, [history.data, newConversation]);

  useEffect(() => {
    if (history.isError) console.error('Failed to load chat history:', history.error);
  }, [history.isError, history.error]);

  const store = (role: 'user' | 'assistant', content: string) =>
    storeMessage.mutate(
      { role, content },
      { onError: (failure) => console.error('Error saving message:', failure) },
    );

  const append = (role: 'user' | 'assistant', content: string) => {
    setShown((list) => [
      ...list,
      { id: String(Date.now()), role, content, createdAt: new Date().toISOString() },
    ]);
    store(role, content);
  };

  // The answer joins the history once the stream has ended, whole or broken off.
  const wasStreaming = useRef(false);
  useEffect(() => {
    if (wasStreaming.current && !isStreaming && response) {
      append('assistant', response);
      clearResponse();
    }
    wasStreaming.current = isStreaming;
    // eslint-disable-next-line react-hooks/exhaustive-deps -- runs on the stream's end only
  }, [isStreaming]);

  const submit = (event: FormEvent) => {
    event.preventDefault();
    const text = input.trim();
    if (!text || isStreaming) return;
    if (newConversation) setNewConversation(false);
    append('user', text);
    setInput('');
    const typed = input;
    void streamResponse(() => onQuery(typed)).then((answered) => {
      if (!answered) setInput((now) => now || typed);
    });
  };

  if (history.isLoading) {
    return (
      <div className="flex items-center justify-center gap-2 py-10 text-sm text-muted-foreground">
        <Loader2 aria-hidden="true" className="size-4 animate-spin" />
        Nalaganje zgodovine klepeta...
      </div>
    );
  }

  return (
    <div className="space-y-4" data-testid="ai-query-client">
      <form onSubmit={submit} className="flex items-start gap-2">
        <Textarea
          aria-label="Vprašanje za AI"
          value={input}
          onChange={(event) => setInput(event.target.value)}
          placeholder={placeholder}
          readOnly={isStreaming}
          className="min-h-[120px] flex-1"
        />
        <Button type="submit" size="icon" aria-label="Pošlji" disabled={isStreaming}>
          {isStreaming ? <Loader2 className="animate-spin" /> : <Send />}
        </Button>
      </form>
      {isStreaming && (
        <div className="flex items-center gap-2 text-sm text-muted-foreground" role="status">
          <Loader2 aria-hidden="true" className="size-4 animate-spin" />
          AI generira odgovor...
        </div>
      )}
      {error && (
        <p className="text-sm text-destructive" role="alert">
          Napaka: {error}
        </p>
      )}
      {shown.length > 0 && (
        <div className="space-y-2">
          <h4 className="text-sm font-semibold">Zgodovina sporočil</h4>
          <div className="max-h-96 space-y-2 overflow-y-auto pr-1">
            {shown.map((message) => (
              <ChatBubble key={message.id} role={message.role} content={message.content} />
            ))}
          </div>
        </div>
      )}
    </div>
  );
}
