import { format } from 'date-fns';
import { Loader2, MessageSquare, Search, Trash2 } from 'lucide-react';
import { useEffect, useMemo, useState } from 'react';
import { NEW_CONVERSATION_KEY } from '@/components/ai/ai-query-streaming-client';
import { ChatBubble } from '@/components/ai/chat-bubble';
import { Button } from '@/components/ui/button';
import { Card, CardContent, CardDescription, CardHeader, CardTitle } from '@/components/ui/card';
import { Input } from '@/components/ui/input';
import { useAIChatHistory, useClearAIChatHistory } from '@/hooks/use-ai-chat-history';
import { cn } from '@/lib/utils';

interface Conversation {
  id: string;
  title: string;
  messages: { id: string; role: string; content: string; createdAt: Date }[];
  createdAt: Date;
  updatedAt: Date;
  isFavorite: boolean;
  tags: string[];
}

/** The stored chat history, read-only, with a search box and a delete-all action. */
export function AIChatHistory({ className = '' }: { className?: string }) {
  const history = useAIChatHistory();
  const clear = useClearAIChatHistory();
  const [search, setSearch] = useState('');

  useEffect(() => {
    if (history.isError) console.error('Failed to load chat history:', history.error);
  }, [history.isError, history.error]);

  const conversations = useMemo<Conversation[]>(() => {
    const messages = (history.data?.messages ?? []).map((m) => ({
      ...m,
      createdAt: new Date(m.createdAt),
    }));
    const first = messages[0];
    const last = messages[messages.length - 1];
    if (!first || !last) return [];
    return [
      {
        id: 'all-messages',
        title: 'Vsi AI pogovori',
        messages,
        createdAt: first.createdAt,
        updatedAt: last.createdAt,
        isFavorite: false,
        tags: [],
      },
    ];
  }, [history.data]);

  const needle = search.toLowerCase();
  const shown = conversations
    .filter(
      (c) =>
        c.title.toLowerCase().includes(needle) ||
        c.messages.some((m) => m.content.toLowerCase().includes(needle)),
    )
    .sort(
      (a, b) =>
        Number(b.isFavorite) - Number(a.isFavorite) ||
        b.updatedAt.getTime() - a.updatedAt.getTime(),
    );

  const deleteAll = () => {
    if (
      !window.confirm(
        'Ali ste prepričani, da želite izbrisati vso zgodovino klepeta? Tega dejanja ni mogoče razveljaviti.',
      )
    ) {
      return;
    }
    clear.mutate(undefined, {
      onSuccess: () => localStorage.removeItem(NEW_CONVERSATION_KEY),
      onError: () => window.alert('Napaka pri brisanju zgodovine.'),
    });
  };

  if (history.isLoading) {
    return (
      <div className="flex items-center justify-center gap-2 py-10 text-sm text-muted-foreground">
        <Loader2 aria-hidden="true" className="size-4 animate-spin" />
        Nalaganje zgodovine pogovorov...
      </div>
    );
  }

  return (
    <div
      className={cn('max-h-96 space-y-4 overflow-y-auto', className)}
      data-testid="ai-chat-history"
    >
      <div className="flex flex-wrap items-center gap-2">
        <div className="relative min-w-48 flex-1">
          <Search
            aria-hidden="true"
            className="absolute top-1/2 left-3 size-4 -translate-y-1/2 text-muted-foreground"
          />
          <Input
            aria-label="Iščite pogovore"
            placeholder="Iščite pogovore..."
            value={search}
            onChange={(event) => setSearch(event.target.value)}
            className="pl-9"
          />
        </div>
        {conversations.length > 0 && (
          <Button variant="destructive" onClick={deleteAll} disabled={clear.isPending}>
            {clear.isPending ? <Loader2 className="animate-spin" /> : <Trash2 />}
            Izbriši vse
          </Button>
        )}
      </div>
      {conversations.length === 0 ? (
        <div className="flex flex-col items-center gap-2 py-10 text-center">
          <MessageSquare aria-hidden="true" className="size-10 text-muted-foreground" />
          <p className="font-medium">Še nimate shranjenih pogovorov</p>
          <p className="text-sm text-muted-foreground">
            Začnite klepetati z AI v zavihku &quot;AI Klepet&quot;
          </p>
        </div>
      ) : (
        shown.map((conversation) => (
          <Card key={conversation.id} className="gap-3">
            <CardHeader>
              <CardTitle className="text-base">{conversation.title}</CardTitle>
              <CardDescription>{conversation.messages.length} sporočil</CardDescription>
            </CardHeader>
            <CardContent>
              <div className="max-h-80 space-y-2 overflow-y-auto pr-1">
                {conversation.messages.map((message) => (
                  <ChatBubble
                    key={message.id}
                    role={message.role}
                    content={message.content}
                    meta={format(message.createdAt, 'dd.MM.yyyy HH:mm')}
                  />
                ))}
              </div>
            </CardContent>
          </Card>
        ))
      )}
    </div>
  );
}
