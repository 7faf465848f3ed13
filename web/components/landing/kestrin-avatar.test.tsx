import { act, render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { KestrinAvatar } from '@/components/landing/kestrin-avatar';

describe('KestrinAvatar', () => {
  it('alternates between calm and thinking every 3 seconds', () => {
    vi.useFakeTimers();
    render(<KestrinAvatar />);
    const avatar = screen.getByRole('img', {
      name: 'AI Learning Kestrin avatar - animated AI mentor',
    });
    const states = [avatar.dataset.thinking];
    for (let i = 0; i < 3; i++) {
      act(() => vi.advanceTimersByTime(2999));
      states.push(avatar.dataset.thinking);
      act(() => vi.advanceTimersByTime(1));
      states.push(avatar.dataset.thinking);
    }
    expect(states).toEqual(['false', 'false', 'true', 'true', 'false', 'false', 'true']);
  });
});
