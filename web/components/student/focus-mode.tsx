import { useQueryClient } from '@tanstack/react-query';
import { BellOff, Heart, Pause, Play, RefreshCw, Volume2, VolumeX } from 'lucide-react';
import { type ReactNode, useEffect, useRef, useState } from 'react';
import { useSession } from '@/components/session-provider';
import {
  BREAK_MINUTES,
  capitalise,
  CYCLES,
  drawHeartRate,
  DURATIONS,
  type FocusPhase,
  formatPhaseTime,
  MUSIC_TYPES,
  phaseLength,
  catchUp,
  studiedMinutes,
  type TimerRun,
} from '@/components/student/focus-timer';
import { useLeaveGuard } from '@/components/student/leave-guard';
import { Badge } from '@/components/ui/badge';
import { Button } from '@/components/ui/button';
import { Card, CardContent, CardDescription, CardHeader, CardTitle } from '@/components/ui/card';
import { SelectField } from '@/components/ui/select-field';
import { Progress } from '@/components/ui/progress';
import { Slider } from '@/components/ui/slider';
import { useInvalidateStudyRecord } from '@/hooks/useProgressViews';
import { useFocusMusic, useFocusSessions, useSaveFocusSession } from '@/hooks/useStudyTools';

const FIRST_PHASE: FocusPhase = { isBreak: false, currentTime: 0, pomodoroCycle: 1 };

/** A Pomodoro timer with looping background music; finished sessions are saved and listed. */
export function FocusMode() {
  const { data: session } = useSession();
  if (!session?.user) return null;
  return <FocusTool />;
}

function FocusTool() {
  const [duration, setDuration] = useState(25);
  const [musicType, setMusicType] = useState('lofi');
  const [totalCycles, setTotalCycles] = useState(4);
  const [isActive, setIsActive] = useState(false);
  const [phase, setPhase] = useState<FocusPhase>(FIRST_PHASE);
  const [isPlaying, setIsPlaying] = useState(false);
  const [isMuted, setIsMuted] = useState(false);
  const [volume, setVolume] = useState(50);
  const [heartRate, setHeartRate] = useState<number | null>(null);
  const [notificationsBlocked, setNotificationsBlocked] = useState(false);
  const runRef = useRef<TimerRun>({ phase: FIRST_PHASE, lastTick: 0, studiedSeconds: 0 });
  // Changes with every start and end, so a track that arrives for an earlier session is dropped.
  const sessionToken = useRef(0);
  const audioRef = useRef<HTMLAudioElement>(null);
  const queryClient = useQueryClient();
  const history = useFocusSessions();
  const music = useFocusMusic();
  const save = useSaveFocusSession();
  const invalidateRecord = useInvalidateStudyRecord();
  useLeaveGuard(isActive, 'Fokus seja še teče. Jo želite končati?');

  const effectiveVolume = isMuted ? 0 : volume / 100;

  const requestTrack = (rate: number | null) => {
    const token = sessionToken.current;
    music.mutate(
      { type: musicType, duration, ...(rate ? { heartRate: rate } : {}) },
      {
        onSuccess: ({ musicUrl }) => {
          const audio = audioRef.current;
          if (!audio || !musicUrl || token !== sessionToken.current) return;
          audio.src = musicUrl;
          audio.volume = effectiveVolume;
          if (isPlaying) void audio.play().catch(() => undefined);
        },
      },
    );
  };

  const stopAudio = () => {
    const audio = audioRef.current;
    if (!audio) return;
    audio.pause();
    audio.removeAttribute('src');
  };

  const endSession = () => {
    // Count the seconds up to now, then save only the minutes actually spent in focus.
    const { run } = catchUp(runRef.current, Date.now(), duration, totalCycles);
    const cycle = run.phase.pomodoroCycle;
    const minutes = studiedMinutes(run.studiedSeconds);
    sessionToken.current += 1;
    setIsActive(false);
    setIsPlaying(false);
    setPhase((current) => ({ ...current, currentTime: 0 }));
    setNotificationsBlocked(false);
    stopAudio();
    if (minutes === 0) return;
    save.mutate(
      { id: `session-${Date.now()}`, duration: minutes, musicType, pomodoroCycles: cycle },
      {
        onSuccess: () => void invalidateRecord(),
        onSettled: () => queryClient.invalidateQueries({ queryKey: ['focus-sessions'] }),
      },
    );
  };

  const start = () => {
    sessionToken.current += 1;
    runRef.current = { phase: FIRST_PHASE, lastTick: Date.now(), studiedSeconds: 0 };
    setPhase(FIRST_PHASE);
    setIsActive(true);
    setNotificationsBlocked(true);
    requestTrack(heartRate);
    setHeartRate((held) => drawHeartRate(held));
  };

  // The phase handlers change every render; the interval reads the latest through a ref.
  const onPhaseChange = useRef<(change: string) => void>(() => undefined);
  onPhaseChange.current = (change) => {
    if (change === 'break') {
      setIsPlaying(false);
      audioRef.current?.pause();
    } else if (change === 'work') {
      requestTrack(heartRate);
    } else if (change === 'end') {
      endSession();
    }
  };

  useEffect(() => {
    if (!isActive) return;
    // Time is read from the wall clock: a slowed-down tick catches up all the seconds it missed,
    // and a tab that shows again is brought up to date at once.
    // The session ends once, even when a tick and the tab showing again come one after the other.
    let ended = false;
    const tick = () => {
      if (ended) return;
      const { run, changes } = catchUp(runRef.current, Date.now(), duration, totalCycles);
      if (changes.includes('end')) {
        ended = true;
        onPhaseChange.current('end');
        return;
      }
      runRef.current = run;
      setPhase(run.phase);
      for (const change of changes) onPhaseChange.current(change);
    };
    const timer = setInterval(tick, 1000);
    document.addEventListener('visibilitychange', tick);
    return () => {
      clearInterval(timer);
      document.removeEventListener('visibilitychange', tick);
    };
  }, [isActive, duration, totalCycles]);

  useEffect(() => {
    if (audioRef.current) audioRef.current.volume = effectiveVolume;
  }, [effectiveVolume]);

  const togglePlay = () => {
    const audio = audioRef.current;
    if (isPlaying) {
      audio?.pause();
      setIsPlaying(false);
    } else {
      setIsPlaying(true);
      if (audio?.getAttribute('src')) void audio.play().catch(() => undefined);
    }
  };

  const length = phaseLength(phase, duration);
  const sessions = history.data ?? [];

  return (
    <div className="@container space-y-4" data-testid="focus-mode">
      {notificationsBlocked && (
        <div
          role="status"
          className="fixed right-4 bottom-4 z-50 flex items-center gap-3 rounded-lg border bg-background/95 p-3 shadow-lg backdrop-blur"
        >
          <BellOff aria-hidden="true" className="size-5 text-primary" />
          <div>
            <p className="text-sm font-semibold">Focus Mode Active</p>
            <p className="text-xs text-muted-foreground">
              Notifications blocked for better concentration
            </p>
          </div>
        </div>
      )}
      <audio
        ref={audioRef}
        loop
        hidden
        onLoadedData={(event) => {
          if (isPlaying && isActive) void event.currentTarget.play().catch(() => undefined);
        }}
      />

      {!isActive ? (
        <Card className="gap-4 border-dashed">
          <CardHeader>
            <CardTitle>Focus Mode</CardTitle>
            <CardDescription>
              Transform your environment into a productive workstation with AI music and Pomodoro
              timer
            </CardDescription>
          </CardHeader>
          <CardContent className="space-y-4">
            <div className="grid gap-3 @xl:grid-cols-3">
              <SelectField
                id="focus-duration"
                label="Duration (minutes)"
                value={String(duration)}
                onChange={(v) => setDuration(Number(v))}
                options={DURATIONS}
              />
              <SelectField
                id="focus-music"
                label="Music Type"
                value={musicType}
                onChange={setMusicType}
                options={MUSIC_TYPES}
              />
              <SelectField
                id="focus-cycles"
                label="Pomodoro Cycles"
                value={String(totalCycles)}
                onChange={(v) => setTotalCycles(Number(v))}
                options={CYCLES}
              />
            </div>
            <Button className="w-full" onClick={start}>
              <Play aria-hidden="true" />
              Start Focus Mode
            </Button>
          </CardContent>
        </Card>
      ) : (
        <Card className="gap-4" data-testid="focus-active">
          <CardContent className="space-y-5">
            <div className="flex flex-col items-center gap-2">
              <Badge variant={phase.isBreak ? 'secondary' : 'default'} data-testid="focus-phase">
                {phase.isBreak ? 'Break' : 'Focus'} {phase.pomodoroCycle}/{totalCycles}
              </Badge>
              <p className="font-mono text-5xl font-bold tabular-nums" data-testid="focus-time">
                {formatPhaseTime(phase, duration)}
              </p>
              <Progress
                value={(phase.currentTime / length) * 100}
                className="w-full"
                aria-label="Napredek faze"
              />
            </div>

            <div className="flex flex-wrap items-center gap-2">
              <Button
                variant="outline"
                size="icon"
                aria-label={isPlaying ? 'Pause music' : 'Play music'}
                disabled={music.isPending}
                onClick={togglePlay}
              >
                {isPlaying ? <Pause aria-hidden="true" /> : <Play aria-hidden="true" />}
              </Button>
              <Button
                variant="outline"
                size="icon"
                aria-label={isMuted ? 'Unmute' : 'Mute'}
                onClick={() => setIsMuted((muted) => !muted)}
              >
                {isMuted ? <VolumeX aria-hidden="true" /> : <Volume2 aria-hidden="true" />}
              </Button>
              <Slider
                className="min-w-24 flex-1"
                min={0}
                max={100}
                step={1}
                value={[isMuted ? 0 : volume]}
                onValueChange={([value]) => setVolume(value ?? 0)}
                aria-label="Volume"
              />
              <span className="w-8 text-right text-sm tabular-nums" data-testid="focus-volume">
                {isMuted ? 0 : volume}
              </span>
              <Button
                variant="outline"
                size="sm"
                disabled={music.isPending}
                onClick={() => requestTrack(heartRate)}
              >
                <RefreshCw aria-hidden="true" />
                New Track
              </Button>
            </div>

            <div className="grid grid-cols-2 gap-2 @xl:grid-cols-4">
              {heartRate !== null && (
                <Tile label="Heart Rate">
                  <Heart aria-hidden="true" className="size-4 text-red-500" />
                  {heartRate} bpm
                </Tile>
              )}
              <Tile label="Cycle">
                {phase.pomodoroCycle}/{totalCycles}
              </Tile>
              <Tile label="Break">{BREAK_MINUTES}min</Tile>
              <Tile label="Music">{capitalise(musicType)}</Tile>
            </div>

            <Button variant="destructive" className="w-full" onClick={endSession}>
              End Focus Session
            </Button>
          </CardContent>
        </Card>
      )}

      {sessions.length > 0 && (
        <Card className="gap-3" data-testid="focus-history">
          <CardHeader>
            <CardTitle className="text-base">Focus Sessions</CardTitle>
          </CardHeader>
          <CardContent>
            <ul className="divide-y">
              {sessions.slice(0, 5).map((row) => (
                <li key={row.id} className="flex items-center justify-between gap-3 py-2 text-sm">
                  <div>
                    <p className="font-medium">{row.duration} min</p>
                    <p className="text-muted-foreground">
                      {row.musicType} • {row.pomodoroCycles} cycles
                    </p>
                  </div>
                  <Badge variant={row.completedAt ? 'secondary' : 'outline'}>
                    {row.completedAt ? 'Completed' : 'In Progress'}
                  </Badge>
                </li>
              ))}
            </ul>
          </CardContent>
        </Card>
      )}
    </div>
  );
}

function Tile({ label, children }: { label: string; children: ReactNode }) {
  return (
    <div className="rounded-lg border bg-muted/40 p-2 text-center">
      <p className="text-xs text-muted-foreground">{label}</p>
      <p className="flex items-center justify-center gap-1 text-sm font-semibold">{children}</p>
    </div>
  );
}
