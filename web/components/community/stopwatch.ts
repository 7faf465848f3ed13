/** The study stopwatch's text: minutes, a colon and two-digit seconds (65 s → "1:05"). */
export function stopwatchText(seconds: number): string {
  const s = Math.max(0, Math.floor(seconds));
  return `${Math.floor(s / 60)}:${String(s % 60).padStart(2, '0')}`;
}
