import type { ReactNode } from 'react';
import { ErrorBoundary, type ErrorFallbackProps } from '@/components/error-boundary';
import { SectionError } from '@/components/student/progress/section-error';

function SectionFallback({ resetError }: ErrorFallbackProps) {
  return <SectionError message="Tega dela ni bilo mogoče prikazati." onRetry={resetError} />;
}

/**
 * Keeps a failure inside one section or card, so the header, the menu and the rest of the
 * dashboard stay usable; choosing another section (a new key) starts it afresh.
 */
export function SectionBoundary({ children }: { children: ReactNode }) {
  return <ErrorBoundary fallback={SectionFallback}>{children}</ErrorBoundary>;
}
