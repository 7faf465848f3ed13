import { format } from 'date-fns';
import {
  Edit,
  Maximize,
  Pause,
  Play,
  Plus,
  SkipBack,
  SkipForward,
  Sparkles,
  Trash2,
  Volume2,
  VolumeX,
} from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import { useSession } from '@/components/session-provider';
import { Badge } from '@/components/ui/badge';
import { Button } from '@/components/ui/button';
import { Card, CardContent, CardHeader, CardTitle } from '@/components/ui/card';
import {
  Dialog,
  DialogContent,
  DialogFooter,
  DialogHeader,
  DialogTitle,
} from '@/components/ui/dialog';
import { Input } from '@/components/ui/input';
import { Textarea } from '@/components/ui/textarea';
import {
  nextNoteId,
  notesKey,
  readNotes,
  sortByTime,
  writeNotes,
  type VideoNote,
} from '@/components/video/video-notes-store';
import { formatMinutes, formatVideoTime } from '@/components/video/video-time';
import { summarizeVideoNotes } from '@/hooks/useVideos';
import { cn } from '@/lib/utils';

interface VideoNotesProps {
  videoId?: string;
  videoUrl?: string;
  videoTitle?: string;
  onTimeUpdate?: (seconds: number) => void;
  /**
   * The position of a player shown beside the notes (the hub's player). When given, notes are taken
   * at that position, a note's time button seeks that player, and no player of the notes' own shows.
   */
  externalTime?: number;
  onSeek?: (seconds: number) => void;
  className?: string;
}

interface Draft {
  title: string;
  content: string;
  tags: string[];
}

const emptyDraft: Draft = { title: '', content: '', tags: [] };

/** The notes shown, with the key they belong to: a list is only ever written back under its own key. */
interface Shown {
  key: string;
  notes: VideoNote[];
}

export function VideoNotes({
  videoId = '',
  videoUrl = '',
  videoTitle = 'Video Notes',
  onTimeUpdate,
  externalTime,
  onSeek,
  className,
}: VideoNotesProps) {
  const { data: session } = useSession();
  const key = notesKey(session?.user.id ?? 'guest', videoId);
  const [shown, setShown] = useState<Shown>(() => ({ key, notes: readNotes(key) ?? [] }));
  const [summary, setSummary] = useState('');
  const [summarizing, setSummarizing] = useState(false);
  const [adding, setAdding] = useState(false);
  const [draft, setDraft] = useState<Draft>(emptyDraft);
  const [editing, setEditing] = useState<VideoNote | null>(null);
  const player = useOwnPlayer(onTimeUpdate);

  // Another video (or user): show its own notes, or none, never the previous video's.
  if (shown.key !== key) setShown({ key, notes: readNotes(key) ?? [] });
  const notes = shown.key === key ? shown.notes : [];
  const ownPlayer = externalTime === undefined;
  const now = ownPlayer ? player.currentTime : externalTime;

  const save = (next: VideoNote[]) => {
    const sorted = sortByTime(next);
    writeNotes(key, sorted);
    setShown({ key, notes: sorted });
  };

  const addNote = () => {
    const at = new Date();
    save([
      ...notes,
      {
        id: nextNoteId(notes),
        timestamp: now,
        title: draft.title.trim() || `Note at ${formatMinutes(now)}`,
        content: draft.content,
        createdAt: at,
        updatedAt: at,
        tags: [],
      },
    ]);
    setDraft(emptyDraft);
    setAdding(false);
  };

  const saveEdit = () => {
    if (!editing) return;
    save(
      notes.map((note) => (note.id === editing.id ? { ...editing, updatedAt: new Date() } : note)),
    );
    setEditing(null);
  };

  const seek = (seconds: number) => (ownPlayer ? player.seek(seconds) : onSeek?.(seconds));

  const summarize = async () => {
    setSummarizing(true);
    const lines = notes.map((n) => `[${formatMinutes(n.timestamp)}] ${n.title}: ${n.content}`);
    const query = `Please provide a comprehensive summary of these video notes, organized by timestamps and key topics discussed:\n\n${lines.join('\n')}`;
    setSummary(await summarizeVideoNotes(query));
    setSummarizing(false);
  };

  return (
    <div className={cn('space-y-4', className)}>
      {ownPlayer ? <OwnPlayer player={player} url={videoUrl} title={videoTitle} /> : null}
      <Card>
        <CardHeader className="flex flex-row flex-wrap items-center justify-between gap-2">
          <CardTitle>Video Notes ({notes.length})</CardTitle>
          <div className="flex gap-2">
            <Button
              variant="outline"
              size="sm"
              disabled={notes.length === 0 || summarizing}
              onClick={() => void summarize()}
            >
              <Sparkles aria-hidden="true" />
              {summarizing ? 'Generating...' : 'AI Summary'}
            </Button>
            <Button size="sm" onClick={() => setAdding(true)}>
              <Plus aria-hidden="true" />
              Add Note
            </Button>
          </div>
        </CardHeader>
        <CardContent className="space-y-3">
          {notes.length === 0 ? (
            <div className="py-6 text-center text-sm text-muted-foreground">
              <p className="font-medium">No notes yet</p>
              <p>Click &quot;Add Note&quot; to create your first video note</p>
            </div>
          ) : (
            notes.map((note) => (
              <div
                key={note.id}
                className="space-y-1 rounded-md border p-3"
                data-testid="video-note"
              >
                <div className="flex items-center gap-2">
                  <Button
                    variant="secondary"
                    size="sm"
                    className="font-mono"
                    aria-label={`Go to ${formatMinutes(note.timestamp)}`}
                    onClick={() => seek(note.timestamp)}
                  >
                    {formatMinutes(note.timestamp)}
                  </Button>
                  <p className="min-w-0 flex-1 truncate font-medium">{note.title}</p>
                  <Button
                    variant="ghost"
                    size="icon"
                    aria-label="Edit note"
                    onClick={() => setEditing(note)}
                  >
                    <Edit />
                  </Button>
                  <Button
                    variant="ghost"
                    size="icon"
                    aria-label="Delete note"
                    onClick={() => save(notes.filter((other) => other.id !== note.id))}
                  >
                    <Trash2 />
                  </Button>
                </div>
                <p className="text-sm whitespace-pre-wrap">{note.content}</p>
                <p className="text-xs text-muted-foreground">
                  {format(note.createdAt, 'MMM d, yyyy HH:mm')}
                </p>
                {note.tags.length > 0 ? (
                  <div className="flex flex-wrap gap-1">
                    {note.tags.map((tag) => (
                      <Badge key={tag} variant="outline">
                        {tag}
                      </Badge>
                    ))}
                  </div>
                ) : null}
              </div>
            ))
          )}
        </CardContent>
      </Card>
      {summary ? (
        <Card>
          <CardHeader>
            <CardTitle>AI Generated Summary</CardTitle>
          </CardHeader>
          <CardContent>
            <p className="text-sm whitespace-pre-wrap">{summary}</p>
          </CardContent>
        </Card>
      ) : null}

      <Dialog open={adding} onOpenChange={setAdding}>
        <DialogContent>
          <DialogHeader>
            <DialogTitle>Add Note at {formatMinutes(now)}</DialogTitle>
          </DialogHeader>
          <Input
            aria-label="Note title"
            placeholder="Note title (optional)"
            value={draft.title}
            onChange={(e) => setDraft({ ...draft, title: e.target.value })}
          />
          <Textarea
            aria-label="Note content"
            placeholder="Write your note here..."
            rows={4}
            value={draft.content}
            onChange={(e) => setDraft({ ...draft, content: e.target.value })}
          />
          <DialogFooter>
            <Button variant="outline" onClick={() => setAdding(false)}>
              Cancel
            </Button>
            <Button disabled={!draft.content.trim()} onClick={addNote}>
              Add Note
            </Button>
          </DialogFooter>
        </DialogContent>
      </Dialog>

      <Dialog open={editing !== null} onOpenChange={(open) => !open && setEditing(null)}>
        <DialogContent>
          <DialogHeader>
            <DialogTitle>Edit Note</DialogTitle>
          </DialogHeader>
          <Input
            aria-label="Note title"
            placeholder="Note title"
            value={editing?.title ?? ''}
            onChange={(e) => editing && setEditing({ ...editing, title: e.target.value })}
          />
          <Textarea
            aria-label="Note content"
            placeholder="Note content"
            rows={4}
            value={editing?.content ?? ''}
            onChange={(e) => editing && setEditing({ ...editing, content: e.target.value })}
          />
          <DialogFooter>
            <Button variant="outline" onClick={() => setEditing(null)}>
              Cancel
            </Button>
            <Button onClick={saveEdit}>Save Changes</Button>
          </DialogFooter>
        </DialogContent>
      </Dialog>
    </div>
  );
}

/** The notes' own small player: its element, position and controls. */
function useOwnPlayer(onTimeUpdate?: (seconds: number) => void) {
  const mediaRef = useRef<HTMLVideoElement>(null);
  const containerRef = useRef<HTMLDivElement>(null);
  const [currentTime, setCurrentTime] = useState(0);
  const [duration, setDuration] = useState(0);
  const [playing, setPlaying] = useState(false);
  const [volume, setVolume] = useState(1);
  const [muted, setMuted] = useState(false);
  const [fullscreen, setFullscreen] = useState(false);
  useEffect(() => {
    if (!mediaRef.current) return;
    mediaRef.current.volume = volume;
    mediaRef.current.muted = muted;
  }, [volume, muted]);
  return {
    mediaRef,
    containerRef,
    currentTime,
    duration,
    playing,
    volume,
    muted,
    fullscreen,
    seek: (seconds: number) => {
      if (mediaRef.current) mediaRef.current.currentTime = Math.max(0, seconds);
    },
    onTime: (seconds: number) => {
      setCurrentTime(seconds);
      onTimeUpdate?.(seconds);
    },
    setDuration,
    setPlaying,
    setVolume: (value: number) => {
      setVolume(value);
      setMuted(value === 0);
    },
    toggleMuted: () => setMuted((m) => !m),
    toggleFullscreen: () => {
      const next = !fullscreen;
      if (next) void containerRef.current?.requestFullscreen?.().catch(() => undefined);
      else if (document.fullscreenElement) void document.exitFullscreen().catch(() => undefined);
      setFullscreen(next);
    },
  };
}

function OwnPlayer({
  player,
  url,
  title,
}: {
  player: ReturnType<typeof useOwnPlayer>;
  url: string;
  title: string;
}) {
  const media = player.mediaRef;
  return (
    <Card ref={player.containerRef}>
      <CardHeader>
        <CardTitle>{title}</CardTitle>
      </CardHeader>
      <CardContent className="space-y-2">
        <video
          ref={media}
          src={url || undefined}
          className="aspect-video w-full rounded-md bg-black"
          playsInline
          onTimeUpdate={(e) => player.onTime(e.currentTarget.currentTime)}
          onLoadedMetadata={(e) => player.setDuration(e.currentTarget.duration || 0)}
          onPlay={() => player.setPlaying(true)}
          onPause={() => player.setPlaying(false)}
        />
        <div className="h-1 w-full rounded bg-muted">
          <div
            className="h-1 rounded bg-primary"
            style={{
              width: player.duration ? `${(player.currentTime / player.duration) * 100}%` : 0,
            }}
          />
        </div>
        <div className="flex flex-wrap items-center gap-1">
          <Button
            variant="ghost"
            size="icon"
            aria-label="Back 10 seconds"
            onClick={() => player.seek(player.currentTime - 10)}
          >
            <SkipBack />
          </Button>
          <Button
            variant="ghost"
            size="icon"
            aria-label={player.playing ? 'Pause' : 'Play'}
            onClick={() =>
              player.playing
                ? media.current?.pause()
                : void media.current?.play().catch(() => undefined)
            }
          >
            {player.playing ? <Pause /> : <Play />}
          </Button>
          <Button
            variant="ghost"
            size="icon"
            aria-label="Forward 10 seconds"
            onClick={() => player.seek(player.currentTime + 10)}
          >
            <SkipForward />
          </Button>
          <Button
            variant="ghost"
            size="icon"
            aria-label={player.muted ? 'Unmute' : 'Mute'}
            onClick={player.toggleMuted}
          >
            {player.muted || player.volume === 0 ? <VolumeX /> : <Volume2 />}
          </Button>
          <input
            type="range"
            aria-label="Volume"
            min={0}
            max={1}
            step={0.1}
            value={player.muted ? 0 : player.volume}
            onChange={(e) => player.setVolume(Number(e.target.value))}
            className="w-20"
          />
          <span className="ml-2 font-mono text-xs tabular-nums">
            {formatMinutes(player.currentTime)} / {formatVideoTime(player.duration)}
          </span>
          <Button
            variant="ghost"
            size="icon"
            className="ml-auto"
            aria-label="Fullscreen"
            onClick={player.toggleFullscreen}
          >
            <Maximize />
          </Button>
        </div>
      </CardContent>
    </Card>
  );
}
