import { cn } from '@/lib/utils';

// The pages of the materials an answer names at its end ("Viri:").
const MATERIAL_PAGE = /(\/dashboard\/student\/courses\/[\w-]+\/materials\/[\w-]+)/;

/** The text with the material pages it names as links; everything else stays text. */
function withMaterialLinks(content: string) {
  const parts = content.split(MATERIAL_PAGE);
  if (parts.length === 1) return content;
  return parts.map((part, index) =>
    index % 2 === 1 ? (
      <a key={index} href={part} className="underline underline-offset-2">
        {part}
      </a>
    ) : (
      part
    ),
  );
}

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
        <p className="break-words whitespace-pre-wrap">{withMaterialLinks(content)}</p>
      </div>
    </div>
  );
}
