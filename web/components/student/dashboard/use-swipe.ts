/** Horizontal swipe recognition for the narrow dashboard; a tap or a slow drag does nothing. */
import { type RefObject, useEffect, useRef, useState } from 'react';

export const MIN_SWIPE_DISTANCE = 75;
export const MAX_SWIPE_TIME = 500;

interface TouchStart {
  x: number;
  y: number;
  time: number;
}

/** `left` when the finger moved left (towards the next section). */
export function classifySwipe(
  start: TouchStart,
  end: { x: number; y: number; time: number },
): 'left' | 'right' | null {
  const dx = end.x - start.x;
  const dy = end.y - start.y;
  if (end.time - start.time > MAX_SWIPE_TIME) return null;
  if (Math.abs(dx) < MIN_SWIPE_DISTANCE || Math.abs(dx) <= Math.abs(dy)) return null;
  return dx < 0 ? 'left' : 'right';
}

export function useSwipe<T extends HTMLElement>(
  ref: RefObject<T | null>,
  onSwipe: (direction: 'left' | 'right') => void,
) {
  const handler = useRef(onSwipe);
  useEffect(() => {
    handler.current = onSwipe;
  });

  useEffect(() => {
    const element = ref.current;
    if (!element) return;
    let start: TouchStart | null = null;
    const onStart = (event: TouchEvent) => {
      const touch = event.touches[0];
      start = touch ? { x: touch.clientX, y: touch.clientY, time: event.timeStamp } : null;
    };
    // Page scrolling stops while the finger moves mostly sideways.
    const onMove = (event: TouchEvent) => {
      const touch = event.touches[0];
      if (!start || !touch) return;
      const dx = Math.abs(touch.clientX - start.x);
      if (dx > 10 && dx > Math.abs(touch.clientY - start.y) && event.cancelable) {
        event.preventDefault();
      }
    };
    const onEnd = (event: TouchEvent) => {
      const touch = event.changedTouches[0];
      if (!start || !touch) return;
      const direction = classifySwipe(start, {
        x: touch.clientX,
        y: touch.clientY,
        time: event.timeStamp,
      });
      start = null;
      if (direction) handler.current(direction);
    };
    element.addEventListener('touchstart', onStart, { passive: true });
    element.addEventListener('touchmove', onMove, { passive: false });
    element.addEventListener('touchend', onEnd);
    return () => {
      element.removeEventListener('touchstart', onStart);
      element.removeEventListener('touchmove', onMove);
      element.removeEventListener('touchend', onEnd);
    };
  }, [ref]);
}

/** True while the media query matches; follows changes. */
export function useMediaQuery(query: string) {
  const read = () => typeof window !== 'undefined' && !!window.matchMedia?.(query).matches;
  const [matches, setMatches] = useState(read);
  useEffect(() => {
    const list = window.matchMedia?.(query);
    if (!list) return;
    const update = () => setMatches(list.matches);
    update();
    list.addEventListener('change', update);
    return () => list.removeEventListener('change', update);
  }, [query, setMatches]);
  return matches;
}
