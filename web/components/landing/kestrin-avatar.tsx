import { useEffect, useState } from 'react';
import { cn } from '@/lib/utils';

const THINKING_TOGGLE_MS = 3000;

/** The floating AI mentor face; it switches between calm and thinking every 3 seconds. */
export function KestrinAvatar({ className }: { className?: string }) {
  const [thinking, setThinking] = useState(false);

  useEffect(() => {
    const timer = window.setInterval(() => setThinking((current) => !current), THINKING_TOGGLE_MS);
    return () => window.clearInterval(timer);
  }, []);

  return (
    <div
      role="img"
      aria-label="AI Learning Kestrin avatar - animated AI mentor"
      data-thinking={thinking}
      className={cn('relative size-32 animate-float sm:size-40', className)}
    >
      <div className="absolute inset-0 rounded-full bg-gradient-to-br from-cyan-400 via-indigo-500 to-purple-600 shadow-2xl shadow-indigo-500/40" />
      <svg
        aria-hidden="true"
        viewBox="0 0 100 100"
        className="absolute inset-0 size-full rounded-full opacity-20"
      >
        <g stroke="white" strokeWidth="0.8" fill="white">
          <line x1="20" y1="30" x2="50" y2="18" />
          <line x1="50" y1="18" x2="80" y2="32" />
          <line x1="20" y1="30" x2="28" y2="70" />
          <line x1="80" y1="32" x2="72" y2="72" />
          <line x1="28" y1="70" x2="50" y2="84" />
          <line x1="72" y1="72" x2="50" y2="84" />
          <line x1="50" y1="18" x2="50" y2="84" />
          <circle cx="20" cy="30" r="2" />
          <circle cx="50" cy="18" r="2" />
          <circle cx="80" cy="32" r="2" />
          <circle cx="28" cy="70" r="2" />
          <circle cx="72" cy="72" r="2" />
          <circle cx="50" cy="84" r="2" />
        </g>
      </svg>
      <div className="absolute inset-0 flex items-center justify-center gap-5 sm:gap-6">
        {[0, 1].map((eye) => (
          <span
            key={eye}
            className={cn(
              'block h-6 w-4 rounded-full bg-white shadow-inner sm:h-7 sm:w-5',
              thinking && 'animate-pulse',
            )}
          />
        ))}
      </div>
      {thinking && (
        <span aria-hidden="true" className="absolute top-2 right-2 flex size-4">
          <span className="absolute inline-flex size-full animate-ping rounded-full bg-yellow-300 opacity-75" />
          <span className="relative inline-flex size-4 rounded-full bg-yellow-300" />
        </span>
      )}
      <span
        aria-hidden="true"
        className="absolute -top-3 -left-4 size-3 animate-bounce rounded-full bg-cyan-300/80 [animation-duration:2.5s]"
      />
      <span
        aria-hidden="true"
        className="absolute top-1/2 -right-6 size-2 animate-bounce rounded-full bg-purple-300/80 [animation-delay:0.5s] [animation-duration:3s]"
      />
      <span
        aria-hidden="true"
        className="absolute -bottom-2 left-2 size-2.5 animate-bounce rounded-full bg-indigo-300/80 [animation-delay:1s] [animation-duration:3.5s]"
      />
    </div>
  );
}
