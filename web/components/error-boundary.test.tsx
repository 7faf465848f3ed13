import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it, vi } from 'vitest';
import { ErrorBoundary, type ErrorFallbackProps } from '@/components/error-boundary';

let shouldThrow = true;
function Fragile() {
  if (shouldThrow) throw new Error('chart data missing');
  return <p>recovered content</p>;
}

describe('ErrorBoundary', () => {
  it('shows the card with the error details and renders the children again on "Try again"', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    shouldThrow = true;
    render(
      <ErrorBoundary>
        <Fragile />
      </ErrorBoundary>,
    );
    expect(screen.getByText('Something went wrong')).toBeInTheDocument();
    expect(screen.getByText('An unexpected error occurred. Please try again.')).toBeInTheDocument();
    expect(screen.getByText('Error details').closest('details')).not.toHaveAttribute('open');
    expect(screen.getByText('chart data missing')).toBeInTheDocument();
    expect(error.mock.calls.some((call) => call[0] === 'Error caught by boundary:')).toBe(true);

    shouldThrow = false;
    await userEvent.click(screen.getByRole('button', { name: 'Try again' }));
    expect(screen.getByText('recovered content')).toBeInTheDocument();
  });

  it('uses a custom fallback with the error and a reset', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    shouldThrow = true;
    const Fallback = ({ error, resetError }: ErrorFallbackProps) => (
      <button onClick={resetError}>custom: {error.message}</button>
    );
    render(
      <ErrorBoundary fallback={Fallback}>
        <Fragile />
      </ErrorBoundary>,
    );
    shouldThrow = false;
    await userEvent.click(screen.getByRole('button', { name: 'custom: chart data missing' }));
    expect(screen.getByText('recovered content')).toBeInTheDocument();
  });
});
