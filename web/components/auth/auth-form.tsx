import { Link } from 'react-router';
import { Button } from '@/components/ui/button';
import { Spinner } from '@/components/ui/spinner';

/** Full-width submit button that shows a spinner and `busyText` while the request runs. */
export function SubmitButton({
  busy,
  idleText,
  busyText,
}: {
  busy: boolean;
  idleText: string;
  busyText: string;
}) {
  return (
    <Button type="submit" size="lg" className="w-full" disabled={busy}>
      {busy ? (
        <>
          <Spinner />
          {busyText}
        </>
      ) : (
        idleText
      )}
    </Button>
  );
}

/** The line under the form that leads to the other auth page. */
export function AuthSwitch({
  question,
  linkText,
  to,
}: {
  question: string;
  linkText: string;
  to: string;
}) {
  return (
    <p className="mt-6 text-center text-sm text-muted-foreground">
      {question}{' '}
      <Link to={to} className="font-medium text-primary underline-offset-4 hover:underline">
        {linkText}
      </Link>
    </p>
  );
}
