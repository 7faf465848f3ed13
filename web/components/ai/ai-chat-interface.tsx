import { Bot, Download, Loader2, RefreshCw, Send, Settings, Trash2 } from 'lucide-react';
import { type KeyboardEvent, useEffect, useRef, useState } from 'react';
import { z } from 'zod/mini';
import { AIUnavailableNotice } from '@/components/ai/ai-unavailable-notice';
import { ChatBubble } from '@/components/ai/chat-bubble';
import { Badge } from '@/components/ui/badge';
import { Button } from '@/components/ui/button';
import { Card } from '@/components/ui/card';
import { SelectField } from '@/components/ui/select-field';
import { Progress } from '@/components/ui/progress';
import { Textarea } from '@/components/ui/textarea';
import { useAIChat, useAIModelDownload, useAIModels, useAIModelStatus } from '@/hooks/use-ai';
import type { AIModelStatus } from '@/lib/desktop-ai';
import { cn } from '@/lib/utils';
import { useDraft } from '@/hooks/useDraft';

const megabytes = (bytes: number) => Math.round(bytes / 1024 / 1024);

interface Props {
  className?: string;
  initialModel?: string;
  showModelSelector?: boolean;
  showSettings?: boolean;
}

/** A full chat window over the chat endpoint, with model choice, status and downloads. */
export function AIChatInterface({
  className = '',
  initialModel = 'llama2',
  showModelSelector = true,
  showSettings = true,
}: Props) {
  const chat = useAIChat({ model: initialModel });
  const models = useAIModels();
  const status = useAIModelStatus();
  const download = useAIModelDownload();
  // Kept as a draft while typed; a message that got no reply comes back to it, to be sent again.
  const { value: input, set: setInput } = useDraft('ai-chat', z.string(), '');
  const [settingsOpen, setSettingsOpen] = useState(false);
  const end = useRef<HTMLDivElement>(null);
  const { checkStatus } = status;

  useEffect(() => {
    void checkStatus(chat.currentModel);
  }, [checkStatus, chat.currentModel]);

  useEffect(() => {
    end.current?.scrollIntoView?.({ behavior: 'smooth' });
  }, [chat.messages]);

  const send = () => {
    const text = input.trim();
    if (!text || chat.isLoading) return;
    setInput('');
    void chat.sendMessage(text).then((answered) => {
      if (!answered) setInput((typed) => typed || text);
    });
  };

  const onKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (event.key === 'Enter' && !event.shiftKey) {
      event.preventDefault();
      send();
    }
  };

  const pull = async (name: string) => {
    await download.downloadModel(name);
    window.setTimeout(() => void models.refresh(), 1000);
  };

  const statusFor = (name: string): AIModelStatus | null =>
    status.status?.model_name === name ? status.status : null;

  // No model answers: the local server is not reachable and the chosen model is not a cloud one, or
  // the chat endpoint found no service that could answer.
  const unreachable =
    (!!models.error && status.status?.available === false) ||
    /^AI chat failed: 5\d\d$/.test(chat.error ?? '');

  const progress = download.progress;
  return (
    <Card
      className={cn('flex flex-col gap-0 overflow-hidden p-0', className)}
      data-testid="ai-chat-interface"
    >
      <div className="flex items-center gap-2 border-b p-3">
        <Bot aria-hidden="true" className="size-5" />
        <h2 className="font-semibold">AI Chat</h2>
        {status.status && (
          <Badge variant={status.status.available ? 'secondary' : 'destructive'}>
            {status.status.source}
          </Badge>
        )}
        {showSettings && (
          <Button
            variant="ghost"
            size="icon"
            className="ml-auto"
            aria-label="Nastavitve"
            aria-expanded={settingsOpen}
            onClick={() => setSettingsOpen((open) => !open)}
          >
            <Settings />
          </Button>
        )}
      </div>
      {settingsOpen && (
        <div className="space-y-3 border-b p-3 text-sm">
          {showModelSelector && (
            <SelectField
              id="chat-model"
              label="AI Model"
              placeholder="Select a model"
              value={chat.currentModel}
              onChange={chat.setModel}
              options={models.models.map((model) => {
                const status = statusFor(model.name);
                const note = status ? (status.available ? ' · Available' : ' · Not Available') : '';
                return { value: model.name, label: model.name + note };
              })}
            />
          )}
          <div className="flex flex-wrap gap-2">
            <Button
              variant="outline"
              size="sm"
              onClick={() => void models.refresh()}
              disabled={models.isLoading}
            >
              {models.isLoading ? <Loader2 className="animate-spin" /> : <RefreshCw />}
              Refresh Models
            </Button>
            <Button
              variant="outline"
              size="sm"
              onClick={chat.clearMessages}
              disabled={chat.messages.length === 0}
            >
              <Trash2 />
              Clear Chat
            </Button>
          </div>
          {download.isDownloading && progress && (
            <div className="space-y-1">
              <p>Downloading {progress.model_name}</p>
              <Progress
                value={(progress.progress ?? 0) * 100}
                aria-label={`Downloading ${progress.model_name}`}
              />
              <p className="text-xs text-muted-foreground">
                {progress.status}
                {progress.downloaded_size && progress.total_size
                  ? ` (${megabytes(progress.downloaded_size)}MB / ${megabytes(progress.total_size)}MB)`
                  : ''}
              </p>
            </div>
          )}
          {download.error && <p className="text-destructive">{download.error}</p>}
          <div className="space-y-1">
            <p className="font-medium">Available Models</p>
            {models.models.map((model) => {
              const known = statusFor(model.name);
              return (
                <div key={model.name} className="flex items-center gap-2 rounded-md border p-2">
                  <div className="min-w-0 flex-1">
                    <p className="truncate">{model.name}</p>
                    <p className="text-xs text-muted-foreground">
                      {model.details?.family} • {model.details?.parameter_size}
                    </p>
                  </div>
                  {known && (
                    <Badge variant={known.available ? 'secondary' : 'destructive'}>
                      {known.available ? 'Available' : 'Not Available'}
                    </Badge>
                  )}
                  <Button
                    variant="ghost"
                    size="icon"
                    aria-label={`Download ${model.name}`}
                    disabled={download.isDownloading}
                    onClick={() => void pull(model.name)}
                  >
                    <Download />
                  </Button>
                </div>
              );
            })}
          </div>
        </div>
      )}
      <div className="min-h-0 flex-1 space-y-2 overflow-y-auto p-3">
        {unreachable && <AIUnavailableNotice />}
        {chat.error && (
          <p role="alert" className="text-sm text-destructive">
            {chat.error}
          </p>
        )}
        {models.error && (
          <p role="alert" className="text-sm text-destructive">
            Failed to load models: {models.error}
          </p>
        )}
        {chat.messages.length === 0 ? (
          <div className="flex flex-col items-center gap-1 py-10 text-center text-muted-foreground">
            <Bot aria-hidden="true" className="size-10" />
            <p className="font-medium">Začnite pogovor z AI</p>
            <p className="text-sm">Izberite model in pošljite sporočilo za začetek</p>
          </div>
        ) : (
          chat.messages.map((message, index) => (
            <ChatBubble key={index} role={message.role} content={message.content} />
          ))
        )}
        {chat.isLoading && (
          <div className="flex items-center gap-2 text-sm text-muted-foreground" role="status">
            <Loader2 aria-hidden="true" className="size-4 animate-spin" />
            AI razmišlja...
          </div>
        )}
        <div ref={end} />
      </div>
      <div className="flex gap-2 border-t p-3">
        <Textarea
          aria-label="Sporočilo"
          value={input}
          onChange={(event) => setInput(event.target.value)}
          onKeyDown={onKeyDown}
          placeholder="Vnesite sporočilo..."
          disabled={chat.isLoading}
          className="min-h-10 flex-1"
        />
        <Button
          size="icon"
          aria-label="Pošlji"
          onClick={send}
          disabled={!input.trim() || chat.isLoading}
        >
          <Send />
        </Button>
      </div>
      <div className="border-t px-3 py-2 text-xs text-muted-foreground">
        Trenutni model: {chat.currentModel}
        {status.status &&
          ` • Status: ${status.status.available ? 'Razpoložljiv' : 'Ni razpoložljiv'}`}
      </div>
    </Card>
  );
}
