import { render, screen } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { MemoryRouter } from 'react-router';
import { AppRoutes } from '@/app/app';
import { ThemeProvider } from '@/components/theme-provider';

function renderAt(path: string) {
  return render(
    <MemoryRouter initialEntries={[path]}>
      <ThemeProvider>
        <AppRoutes />
      </ThemeProvider>
    </MemoryRouter>,
  );
}

describe('page routes', () => {
  it('"/" shows the landing page', async () => {
    renderAt('/');
    expect(
      await screen.findByRole('region', { name: 'AI Learning Kestrin hero section' }),
    ).toBeInTheDocument();
    expect(screen.getByRole('heading', { level: 1 })).toHaveTextContent('AI LearningKestrin');
  });

  it.each(['/nowhere', '/pricing', '/dashboard/unknown'])(
    '%s shows the not-found page',
    async (path) => {
      renderAt(path);
      expect(
        await screen.findByRole('heading', { name: '404 - Page Not Found' }),
      ).toBeInTheDocument();
      expect(screen.getByText('Could not find requested resource')).toBeInTheDocument();
      expect(screen.getByRole('link', { name: 'Return Home' })).toHaveAttribute('href', '/');
    },
  );
});
