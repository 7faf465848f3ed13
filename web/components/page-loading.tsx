import { Spinner } from '@/components/ui/spinner';

/** Centred spinner with an optional line, for pages waiting on code or the session. */
export function PageLoading({ label }: { label?: string }) {
  return (
    <div role="status" className="flex min-h-screen flex-col items-center justify-center gap-3">
      <Spinner className="size-8 text-primary" />
      {label ? (
        <p className="text-sm text-muted-foreground">{label}</p>
      ) : (
        <span className="sr-only">Loading...</span>
      )}
    </div>
  );
}
