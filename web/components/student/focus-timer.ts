/** The Pomodoro phases of focus mode as pure steps, so a whole run can be checked without waiting. */

export const BREAK_MINUTES = 5;

export interface FocusPhase {
  isBreak: boolean;
  /** Whole seconds elapsed in the current phase. */
  currentTime: number;
  /** The current cycle, from 1. */
  pomodoroCycle: number;
}

export type PhaseChange = 'none' | 'break' | 'work' | 'end';

export const phaseLength = (phase: FocusPhase, duration: number) =>
  (phase.isBreak ? BREAK_MINUTES : duration) * 60;

/** One second of the timer: the next phase and what changed. */
export function tickPhase(
  phase: FocusPhase,
  duration: number,
  totalCycles: number,
): { phase: FocusPhase; change: PhaseChange } {
  const elapsed = phase.currentTime + 1;
  if (elapsed < phaseLength(phase, duration)) {
    return { phase: { ...phase, currentTime: elapsed }, change: 'none' };
  }
  if (phase.isBreak) {
    return {
      phase: { isBreak: false, currentTime: 0, pomodoroCycle: phase.pomodoroCycle + 1 },
      change: 'work',
    };
  }
  if (phase.pomodoroCycle >= totalCycles) {
    return { phase: { ...phase, currentTime: elapsed }, change: 'end' };
  }
  return { phase: { ...phase, isBreak: true, currentTime: 0 }, change: 'break' };
}

/** A running session: its phase, the instant of the last whole second counted, and the focus time. */
export interface TimerRun {
  phase: FocusPhase;
  lastTick: number;
  /** Seconds spent in focus phases (breaks not counted). */
  studiedSeconds: number;
}

/**
 * Advances the run by every whole second of wall-clock time since its last tick, so a tab whose
 * timers the browser slows down still keeps time. Stops at the session's end.
 */
export function catchUp(
  run: TimerRun,
  now: number,
  duration: number,
  totalCycles: number,
): { run: TimerRun; changes: PhaseChange[] } {
  let { phase, lastTick, studiedSeconds } = run;
  const changes: PhaseChange[] = [];
  while (lastTick + 1000 <= now) {
    if (!phase.isBreak) studiedSeconds += 1;
    const step = tickPhase(phase, duration, totalCycles);
    phase = step.phase;
    lastTick += 1000;
    if (step.change !== 'none') changes.push(step.change);
    if (step.change === 'end') break;
  }
  return { run: { phase, lastTick, studiedSeconds }, changes };
}

/** Whole minutes of focus, rounded; a session under half a minute studied nothing worth saving. */
export const studiedMinutes = (seconds: number) => Math.round(seconds / 60);

/** "25:00", "05:00": the time left in the phase. */
export function formatPhaseTime(phase: FocusPhase, duration: number): string {
  const left = Math.max(0, phaseLength(phase, duration) - phase.currentTime);
  return `${String(Math.floor(left / 60)).padStart(2, '0')}:${String(left % 60).padStart(2, '0')}`;
}

/** Whole minutes of wall-clock time since the start, breaks included. */
export const sessionMinutes = (startedAt: number, now: number) =>
  Math.max(0, Math.floor((now - startedAt) / 60000));

/** With probability one half a new pulse from 60 to 99 bpm; otherwise the held value stays. */
export function drawHeartRate(held: number | null, random: () => number = Math.random) {
  if (random() < 0.5) return 60 + Math.floor(random() * 40);
  return held;
}

export const capitalise = (text: string) => text.charAt(0).toUpperCase() + text.slice(1);

export const DURATIONS = [
  { value: 15, label: '15 min' },
  { value: 25, label: '25 min (Pomodoro)' },
  { value: 45, label: '45 min' },
  { value: 60, label: '60 min' },
];

export const MUSIC_TYPES = [
  { value: 'lofi', label: 'Lo-Fi Hip Hop' },
  { value: 'classical', label: 'Classical' },
  { value: 'ambient', label: 'Ambient' },
  { value: 'nature', label: 'Nature Sounds' },
  { value: 'electronic', label: 'Electronic' },
];

export const CYCLES = [
  { value: 1, label: '1 cycle' },
  { value: 2, label: '2 cycles' },
  { value: 4, label: '4 cycles' },
  { value: 6, label: '6 cycles' },
];
