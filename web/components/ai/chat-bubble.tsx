import { cn } from '@/lib/utils';

/** One chat turn; the text is shown as text (never as markup), keeping its line breaks and spaces. */
export function ChatBubble({
  role,
  content,
  meta,
}: {
  role: string;
  content: string;
  meta?: string;
}) {
  const mine = role === 'user';
  return (
    <div className={cn('flex', mine ? 'justify-end' : 'justify-start')}>
      <div
        data-testid="chat-message"
        className={cn(
          'max-w-[85%] rounded-lg px-3 py-2 text-sm',
          mine ? 'bg-primary text-primary-foreground' : 'bg-muted',
        )}
      >
        <div className="mb-1 text-xs font-medium opacity-80">
          {mine ? 'Vi' : 'AI Pomočnik'}
          {meta && <span className="ml-2 font-normal">{meta}</span>}
        </div>
        <p className="break-words whitespace-pre-wrap">{content}</p>
      </div>
    </div>
  );
}
