import { AlertTriangle, RefreshCw } from 'lucide-react';
import { Button } from '@/components/ui/button';

/** A failed load: says so and offers a retry, so a failure never looks like an empty list. */
export function SectionError({
  message,
  onRetry,
  retryLabel = 'Poskusi znova',
}: {
  message: string;
  onRetry: () => void;
  retryLabel?: string;
}) {
  return (
    <div
      role="alert"
      className="flex flex-col items-center gap-3 rounded-lg border border-destructive/40 bg-destructive/5 p-4 text-center text-sm"
    >
      <AlertTriangle aria-hidden="true" className="size-5 text-destructive" />
      <p>{message}</p>
      <Button size="sm" variant="outline" onClick={onRetry}>
        <RefreshCw aria-hidden="true" className="size-4" />
        {retryLabel}
      </Button>
    </div>
  );
}
