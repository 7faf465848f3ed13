import { X } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import { cn } from '@/lib/utils';

export type ToastType = 'info' | 'success' | 'error' | 'warning';

const COLOURS: Record<ToastType, string> = {
  success: 'border-green-600 bg-green-50 text-green-900 dark:bg-green-950 dark:text-green-100',
  error: 'border-red-600 bg-red-50 text-red-900 dark:bg-red-950 dark:text-red-100',
  warning: 'border-yellow-500 bg-yellow-50 text-yellow-900 dark:bg-yellow-950 dark:text-yellow-100',
  info: 'border-blue-600 bg-blue-50 text-blue-900 dark:bg-blue-950 dark:text-blue-100',
};

interface AnimatedToastProps {
  message: string;
  type?: ToastType;
  onClose: () => void;
  duration?: number;
}

/**
 * A notice at the top right that slides in, hides after `duration` and reports `onClose` 300 ms
 * later; "×" hides it at once (the close report still comes on time).
 */
export function AnimatedToast({
  message,
  type = 'info',
  onClose,
  duration = 5000,
}: AnimatedToastProps) {
  const [shown, setShown] = useState(false);
  const closeRef = useRef(onClose);
  useEffect(() => {
    closeRef.current = onClose;
  });
  useEffect(() => {
    const enter = requestAnimationFrame(() => setShown(true));
    const hide = setTimeout(() => setShown(false), duration);
    const close = setTimeout(() => closeRef.current(), duration + 300);
    return () => {
      cancelAnimationFrame(enter);
      clearTimeout(hide);
      clearTimeout(close);
    };
  }, [duration]);
  return (
    <div
      role={type === 'error' ? 'alert' : 'status'}
      className={cn(
        'fixed top-4 right-4 z-[100] flex max-w-[calc(100vw-2rem)] items-start gap-3 rounded-md border-l-4 px-4 py-3 text-sm shadow-lg transition-all duration-300 sm:max-w-sm',
        COLOURS[type],
        shown ? 'translate-x-0 opacity-100' : 'pointer-events-none translate-x-8 opacity-0',
      )}
    >
      <span className="flex-1">{message}</span>
      <button type="button" aria-label="Zapri obvestilo" onClick={() => setShown(false)}>
        <X className="size-4" />
      </button>
    </div>
  );
}

export interface ToastNotice {
  message: string;
  type: ToastType;
}

/** One screen's notices: `notify` replaces the shown one; `toast` renders it. */
export function useToast() {
  const [notice, setNotice] = useState<(ToastNotice & { key: number }) | null>(null);
  const notify = (message: string, type: ToastType = 'info') =>
    setNotice({ message, type, key: Date.now() });
  const toast = notice ? (
    <AnimatedToast
      key={notice.key}
      message={notice.message}
      type={notice.type}
      onClose={() => setNotice(null)}
    />
  ) : null;
  return { notify, toast };
}
