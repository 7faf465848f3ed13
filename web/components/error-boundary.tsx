import { AlertTriangle } from 'lucide-react';
import { Component, type ComponentType, type ErrorInfo, type ReactNode } from 'react';
import { Button } from '@/components/ui/button';
import { Card, CardContent, CardDescription, CardHeader, CardTitle } from '@/components/ui/card';

export interface ErrorFallbackProps {
  error: Error;
  resetError: () => void;
}

interface ErrorBoundaryProps {
  children: ReactNode;
  fallback?: ComponentType<ErrorFallbackProps>;
  /** A new value clears a shown error and renders the children again (the path, so Back recovers). */
  resetKey?: unknown;
}

interface ErrorBoundaryState {
  error: Error | null;
  resetKey: unknown;
}

function DefaultErrorFallback(props: ErrorFallbackProps) {
  return (
    <div className="flex min-h-screen items-center justify-center p-4">
      <ErrorCard {...props} />
    </div>
  );
}

/** What failed and a way to try again: the body of the page-wide fallbacks. */
export function ErrorCard({ error, resetError }: ErrorFallbackProps) {
  return (
    <Card className="w-full max-w-md">
      <CardHeader className="items-center text-center">
        <AlertTriangle aria-hidden="true" className="mx-auto mb-2 size-12 text-destructive" />
        <CardTitle>Something went wrong</CardTitle>
        <CardDescription>An unexpected error occurred. Please try again.</CardDescription>
      </CardHeader>
      <CardContent className="space-y-4">
        <details className="rounded-md bg-muted p-3 text-sm">
          <summary className="cursor-pointer font-medium">Error details</summary>
          <pre className="mt-2 text-xs break-words whitespace-pre-wrap text-muted-foreground">
            {error.message}
          </pre>
        </details>
        <Button className="w-full" onClick={resetError}>
          Try again
        </Button>
      </CardContent>
    </Card>
  );
}

/** Shows a recovery card instead of a blank page when rendering below it fails. */
export class ErrorBoundary extends Component<ErrorBoundaryProps, ErrorBoundaryState> {
  override state: ErrorBoundaryState = { error: null, resetKey: this.props.resetKey };

  static getDerivedStateFromError(error: Error): Partial<ErrorBoundaryState> {
    return { error };
  }

  static getDerivedStateFromProps(
    props: ErrorBoundaryProps,
    state: ErrorBoundaryState,
  ): Partial<ErrorBoundaryState> | null {
    return Object.is(props.resetKey, state.resetKey)
      ? null
      : { error: null, resetKey: props.resetKey };
  }

  override componentDidCatch(error: Error, info: ErrorInfo) {
    console.error('Error caught by boundary:', error, info.componentStack);
  }

  resetError = () => this.setState({ error: null });

  override render() {
    const { error } = this.state;
    if (!error) return this.props.children;
    const Fallback = this.props.fallback ?? DefaultErrorFallback;
    return <Fallback error={error} resetError={this.resetError} />;
  }
}
