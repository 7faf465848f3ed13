import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it } from 'vitest';
import { ThemeProvider } from '@/components/theme-provider';
import { ThemeToggle } from '@/components/theme-toggle';

function renderToggle() {
  return render(
    <ThemeProvider>
      <ThemeToggle />
    </ThemeProvider>,
  );
}

describe('ThemeToggle', () => {
  it('follows the system by default and stores a chosen theme as a root class', async () => {
    renderToggle();
    expect(document.documentElement).toHaveClass('light');
    const user = userEvent.setup();
    await user.click(screen.getByRole('button', { name: 'Toggle theme' }));
    const items = await screen.findAllByRole('menuitem');
    expect(items.map((item) => item.textContent)).toEqual(['Light', 'Dark', 'System']);
    await user.click(screen.getByRole('menuitem', { name: 'Dark' }));
    expect(document.documentElement).toHaveClass('dark');
    expect(document.documentElement).not.toHaveClass('light');
    expect(window.localStorage.getItem('theme')).toBe('dark');
  });

  it('starts from the stored theme', () => {
    window.localStorage.setItem('theme', 'dark');
    renderToggle();
    expect(document.documentElement).toHaveClass('dark');
  });

  it('ignores a stored value that is not a theme', () => {
    window.localStorage.setItem('theme', 'purple');
    renderToggle();
    expect(document.documentElement).toHaveClass('light');
  });
});
