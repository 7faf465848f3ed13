import {
  Maximize,
  Minimize,
  Pause,
  Play,
  RotateCcw,
  SkipBack,
  SkipForward,
  Volume2,
  VolumeX,
} from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import { formatVideoTime } from '@/components/video/video-time';
import { Button } from '@/components/ui/button';
import { Slider } from '@/components/ui/slider';
import { cn } from '@/lib/utils';

export interface VideoProgress {
  played: number;
  playedSeconds: number;
  loaded: number;
  loadedSeconds: number;
}

interface VideoPlayerProps {
  url: string;
  title?: string;
  duration?: number;
  onProgress?: (progress: VideoProgress) => void;
  onDuration?: (seconds: number) => void;
  onEnded?: () => void;
  onPlay?: () => void;
  /** A seek asked from outside (a note's time); each new object seeks once. */
  seekRequest?: { seconds: number } | null;
  className?: string;
}

const HIDE_AFTER_MS = 3000;

/** Plays one media address with the portal's own controls. */
export function VideoPlayer({
  url,
  title,
  duration: givenDuration,
  onProgress,
  onDuration,
  onEnded,
  onPlay,
  seekRequest,
  className,
}: VideoPlayerProps) {
  const containerRef = useRef<HTMLDivElement>(null);
  const mediaRef = useRef<HTMLVideoElement>(null);
  const hideTimer = useRef<number | undefined>(undefined);
  const [playing, setPlaying] = useState(false);
  const [volume, setVolume] = useState(0.8);
  const [muted, setMuted] = useState(false);
  const [played, setPlayed] = useState(0);
  const [duration, setDuration] = useState(givenDuration ?? 0);
  const [seeking, setSeeking] = useState(false);
  const [fullscreen, setFullscreen] = useState(false);
  const [controlsShown, setControlsShown] = useState(true);

  useEffect(() => {
    const media = mediaRef.current;
    if (!media) return;
    media.volume = volume;
    media.muted = muted;
  }, [volume, muted]);

  useEffect(() => () => window.clearTimeout(hideTimer.current), []);

  useEffect(() => {
    if (seekRequest && mediaRef.current)
      mediaRef.current.currentTime = Math.max(0, seekRequest.seconds);
  }, [seekRequest]);

  const seekTo = (seconds: number) => {
    const media = mediaRef.current;
    if (!media) return;
    media.currentTime = Math.max(0, duration ? Math.min(seconds, duration) : seconds);
  };
  const seekFraction = (fraction: number) => seekTo(fraction * duration);
  const currentSeconds = () => mediaRef.current?.currentTime ?? 0;

  const play = () => void mediaRef.current?.play().catch(() => setPlaying(false));
  const togglePlay = () => (playing ? mediaRef.current?.pause() : play());

  const reportProgress = () => {
    const media = mediaRef.current;
    if (!media) return;
    const length =
      Number.isFinite(media.duration) && media.duration > 0 ? media.duration : duration;
    const loadedSeconds = media.buffered.length ? media.buffered.end(media.buffered.length - 1) : 0;
    const progress = {
      played: length ? media.currentTime / length : 0,
      playedSeconds: media.currentTime,
      loaded: length ? loadedSeconds / length : 0,
      loadedSeconds,
    };
    if (!seeking) setPlayed(progress.played);
    onProgress?.(progress);
  };

  const showControls = () => {
    setControlsShown(true);
    window.clearTimeout(hideTimer.current);
    hideTimer.current = window.setTimeout(() => setControlsShown(false), HIDE_AFTER_MS);
  };

  const toggleFullscreen = () => {
    if (!document.fullscreenElement) {
      void containerRef.current?.requestFullscreen?.().catch(() => undefined);
      setFullscreen(true);
    } else {
      void document.exitFullscreen().catch(() => undefined);
      setFullscreen(false);
    }
  };

  const changeVolume = (value: number) => {
    setVolume(value);
    setMuted(value === 0);
  };

  const quiet = muted || volume === 0;
  return (
    <div
      ref={containerRef}
      className={cn('group relative overflow-hidden rounded-lg bg-black', className)}
      onMouseEnter={() => setControlsShown(true)}
      onMouseLeave={() => setControlsShown(false)}
      onMouseMove={showControls}
    >
      <video
        ref={mediaRef}
        src={url}
        className="size-full object-contain"
        playsInline
        data-testid="video-player-media"
        onPlay={() => {
          setPlaying(true);
          onPlay?.();
        }}
        onPause={() => setPlaying(false)}
        onTimeUpdate={reportProgress}
        onProgress={reportProgress}
        onLoadedMetadata={(event) => {
          const length = event.currentTarget.duration;
          if (Number.isFinite(length) && length > 0) {
            setDuration(length);
            onDuration?.(length);
          }
        }}
        onEnded={() => {
          setPlaying(false);
          onEnded?.();
        }}
        onClick={togglePlay}
      />
      <div className="pointer-events-none absolute inset-0 bg-gradient-to-t from-black/70 via-transparent to-black/40" />
      {title ? (
        <p className="absolute top-3 left-3 max-w-[80%] truncate text-sm font-medium text-white">
          {title}
        </p>
      ) : null}
      <div
        className={cn(
          'absolute inset-x-0 bottom-0 space-y-2 p-3 transition-opacity duration-300',
          controlsShown ? 'opacity-100' : 'opacity-0',
        )}
      >
        <Slider
          aria-label="Seek"
          min={0}
          max={1}
          step={0.001}
          value={[played]}
          onValueChange={([value = 0]) => {
            setPlayed(value);
            seekFraction(value);
          }}
          onPointerDown={() => setSeeking(true)}
          onValueCommit={() => setSeeking(false)}
        />
        <div className="flex flex-wrap items-center gap-1 text-white">
          <PlayerButton
            label="Restart"
            onClick={() => {
              seekTo(0);
              play();
            }}
          >
            <RotateCcw />
          </PlayerButton>
          <PlayerButton
            label="Back 10 seconds"
            onClick={() => seekTo(Math.max(0, currentSeconds() - 10))}
          >
            <SkipBack />
          </PlayerButton>
          <PlayerButton label={playing ? 'Pause' : 'Play'} onClick={togglePlay}>
            {playing ? <Pause /> : <Play />}
          </PlayerButton>
          <PlayerButton label="Forward 10 seconds" onClick={() => seekTo(currentSeconds() + 10)}>
            <SkipForward />
          </PlayerButton>
          <PlayerButton label={quiet ? 'Unmute' : 'Mute'} onClick={() => setMuted(!muted)}>
            {quiet ? <VolumeX /> : <Volume2 />}
          </PlayerButton>
          <Slider
            aria-label="Volume"
            className="w-20"
            min={0}
            max={1}
            step={0.1}
            value={[muted ? 0 : volume]}
            onValueChange={([value = 0]) => changeVolume(value)}
          />
          <span className="ml-2 font-mono text-xs tabular-nums">
            {formatVideoTime(played * duration)} / {formatVideoTime(duration)}
          </span>
          <PlayerButton
            className="ml-auto"
            label={fullscreen ? 'Exit fullscreen' : 'Fullscreen'}
            onClick={toggleFullscreen}
          >
            {fullscreen ? <Minimize /> : <Maximize />}
          </PlayerButton>
        </div>
      </div>
    </div>
  );
}

function PlayerButton({
  label,
  onClick,
  children,
  className,
}: {
  label: string;
  onClick: () => void;
  children: React.ReactNode;
  className?: string;
}) {
  return (
    <Button
      type="button"
      size="icon"
      variant="ghost"
      aria-label={label}
      title={label}
      className={cn('size-8 text-white hover:bg-white/20 hover:text-white', className)}
      onClick={onClick}
    >
      {children}
    </Button>
  );
}
