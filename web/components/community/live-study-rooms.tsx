/**
 * Live study rooms: the room list, and the open room with its participants (as the channel's
 * presence reports them), chat and a personal stopwatch.
 */
import { Crown, Music, Pause, Play, Send, Users, VolumeX } from 'lucide-react';
import { useEffect, useState, type FormEvent } from 'react';
import { stopwatchText } from '@/components/community/stopwatch';
import { Badge } from '@/components/ui/badge';
import { Button } from '@/components/ui/button';
import { Card, CardContent, CardDescription, CardHeader, CardTitle } from '@/components/ui/card';
import { Input } from '@/components/ui/input';
import { Spinner } from '@/components/ui/spinner';
import { useRealtime } from '@/hooks/useRealtime';
import {
  useCreateStudyRoom,
  useJoinStudyRoom,
  useStoreStudyRoom,
  useStudyRooms,
  type RoomParticipant,
  type StudyRoom,
} from '@/hooks/useStudyRooms';

interface ChatMessage {
  id: string;
  userId: string;
  userName: string;
  content: string;
  timestamp: string;
  type: 'text' | 'system';
}

function systemLine(content: string): ChatMessage {
  return {
    id: `system-${Date.now()}-${Math.random().toString(36).slice(2)}`,
    userId: 'system',
    userName: 'System',
    content,
    timestamp: new Date().toISOString(),
    type: 'system',
  };
}

const STUDY_ROOM_WATCH = ['study-rooms'] as const;

export interface LiveStudyRoomsProps {
  userId: string;
  userName: string;
}

export function LiveStudyRooms({ userId, userName }: LiveStudyRoomsProps) {
  const rooms = useStudyRooms();
  const storeRoom = useStoreStudyRoom();
  const createRoom = useCreateStudyRoom();
  const joinRoom = useJoinStudyRoom();
  const [openRoomId, setOpenRoomId] = useState<string | null>(null);
  const [chat, setChat] = useState<ChatMessage[]>([]);
  const [draft, setDraft] = useState('');
  const [seconds, setSeconds] = useState(0);
  const [running, setRunning] = useState(false);
  const [music, setMusic] = useState(false);

  const channel = useRealtime(
    userId,
    {
      // A (re)connect takes the seat again: the server frees it whenever the connection drops.
      connect: () => {
        if (openRoomId) channel.emit('join-study-room', { roomId: openRoomId, userId, userName });
      },
      // The connection outlives this screen: the seat of a room left open is given back.
      leave: () => {
        if (openRoomId) channel.emit('leave-study-room', { roomId: openRoomId });
      },
      'room-updated': (room: StudyRoom) => storeRoom(room),
      'message-received': ({ roomId, message }: { roomId: string; message: ChatMessage }) => {
        if (roomId === openRoomId) setChat((lines) => [...lines, message]);
      },
      'user-joined-room': ({ roomId, user }: { roomId: string; user: RoomParticipant }) => {
        if (roomId === openRoomId)
          setChat((lines) => [...lines, systemLine(`${user.name} joined the room`)]);
      },
      'user-left-room': ({ roomId }: { roomId: string }) => {
        if (roomId === openRoomId)
          setChat((lines) => [...lines, systemLine('A participant left the room')]);
      },
    },
    STUDY_ROOM_WATCH,
  );

  useEffect(() => {
    if (!running) return;
    const timer = setInterval(() => setSeconds((s) => s + 1), 1000);
    return () => clearInterval(timer);
  }, [running]);

  const enter = (room: StudyRoom) => {
    setChat([]);
    setOpenRoomId(room.id);
    channel.emit('join-study-room', { roomId: room.id, userId, userName });
  };

  const create = () =>
    createRoom.mutate(
      {
        name: `Učilnica ${userName}`,
        description: 'Skupno učenje v realnem času',
        subject: 'Splošno',
        maxParticipants: 10,
      },
      {
        onSuccess: (room) => room && enter(room),
        onError: (error) => console.error('Failed to create room:', error),
      },
    );

  const join = (room: StudyRoom) =>
    joinRoom.mutate(
      { roomId: room.id, userId },
      {
        onSuccess: () => enter(room),
        onError: (error) => console.error('Failed to join room:', error),
      },
    );

  const leave = () => {
    if (openRoomId) channel.emit('leave-study-room', { roomId: openRoomId });
    setOpenRoomId(null);
    setChat([]);
  };

  const sendMessage = (event: FormEvent) => {
    event.preventDefault();
    if (!openRoomId || !draft.trim()) return;
    channel.emit('send-room-message', { roomId: openRoomId, message: draft, userId, userName });
    setDraft('');
  };

  const openRoom = openRoomId ? rooms.data?.find((r) => r.id === openRoomId) : undefined;
  const controls = (
    <StudyControls
      seconds={seconds}
      running={running}
      music={music}
      onToggle={() => setRunning((r) => !r)}
      onMusic={() => setMusic((m) => !m)}
    />
  );

  if (openRoomId) {
    return (
      <OpenRoom
        room={openRoom}
        chat={chat}
        draft={draft}
        controls={controls}
        onDraft={setDraft}
        onSend={sendMessage}
        onLeave={leave}
      />
    );
  }

  return (
    <div className="space-y-4" data-testid="study-room-list">
      <div className="flex flex-wrap items-center justify-between gap-2">
        <h3 className="text-lg font-semibold">Žive učilnice</h3>
        <Button onClick={create} disabled={createRoom.isPending || !userId}>
          {createRoom.isPending ? <Spinner /> : <Users aria-hidden="true" />}
          Ustvari učilnico
        </Button>
      </div>
      {rooms.isPending ? (
        <p className="flex items-center gap-2 text-sm text-muted-foreground">
          <Spinner /> Nalagam učilnice...
        </p>
      ) : rooms.isError ? (
        <p role="alert" className="text-sm text-destructive">
          Učilnic ni bilo mogoče naložiti.{' '}
          <Button variant="link" className="h-auto p-0" onClick={() => void rooms.refetch()}>
            Poskusi znova
          </Button>
        </p>
      ) : rooms.data.length === 0 ? (
        <p className="text-sm text-muted-foreground">
          Trenutno ni nobene učilnice. Ustvari prvo in povabi sošolce.
        </p>
      ) : (
        <div className="grid gap-4 md:grid-cols-2">
          {rooms.data.map((room) => (
            <RoomCard
              key={room.id}
              room={room}
              joining={joinRoom.isPending && joinRoom.variables?.roomId === room.id}
              onJoin={() => join(room)}
            />
          ))}
        </div>
      )}
    </div>
  );
}

function RoomCard({
  room,
  joining,
  onJoin,
}: {
  room: StudyRoom;
  joining: boolean;
  onJoin: () => void;
}) {
  const full = room.currentParticipants >= room.maxParticipants;
  return (
    <Card data-testid="study-room-card">
      <CardHeader>
        <CardTitle className="break-words">{room.name}</CardTitle>
        <CardDescription>{room.description}</CardDescription>
      </CardHeader>
      <CardContent className="flex flex-wrap items-center justify-between gap-2">
        <div className="flex flex-wrap gap-2">
          <Badge variant="outline">{room.subject}</Badge>
          <Badge variant={room.isActive ? 'default' : 'secondary'}>
            <Users aria-hidden="true" />
            {room.currentParticipants}/{room.maxParticipants}
          </Badge>
        </div>
        <Button size="sm" onClick={onJoin} disabled={full || joining}>
          {joining && <Spinner />}
          Pridruži se
        </Button>
      </CardContent>
    </Card>
  );
}

function StudyControls({
  seconds,
  running,
  music,
  onToggle,
  onMusic,
}: {
  seconds: number;
  running: boolean;
  music: boolean;
  onToggle: () => void;
  onMusic: () => void;
}) {
  return (
    <div className="flex flex-wrap items-center gap-2">
      <span className="font-mono text-2xl tabular-nums" data-testid="study-stopwatch">
        {stopwatchText(seconds)}
      </span>
      <Button variant="outline" size="sm" onClick={onToggle}>
        {running ? <Pause aria-hidden="true" /> : <Play aria-hidden="true" />}
        {running ? 'Pavza' : 'Začni'}
      </Button>
      <Button variant="outline" size="sm" onClick={onMusic} aria-pressed={music}>
        {music ? <Music aria-hidden="true" /> : <VolumeX aria-hidden="true" />}
        Glasba
      </Button>
    </div>
  );
}

function OpenRoom({
  room,
  chat,
  draft,
  controls,
  onDraft,
  onSend,
  onLeave,
}: {
  room: StudyRoom | undefined;
  chat: ChatMessage[];
  draft: string;
  controls: React.ReactNode;
  onDraft: (text: string) => void;
  onSend: (event: FormEvent) => void;
  onLeave: () => void;
}) {
  const participants = room?.participants ?? [];
  return (
    <div className="space-y-4" data-testid="study-room">
      <Card>
        <CardHeader className="flex flex-row flex-wrap items-start justify-between gap-2">
          <div className="min-w-0">
            <CardTitle className="break-words">{room?.name ?? 'Učilnica'}</CardTitle>
            <CardDescription>{room?.description}</CardDescription>
          </div>
          <div className="flex items-center gap-2">
            <Badge variant="secondary" data-testid="study-room-count">
              <Users aria-hidden="true" />
              {participants.length}/{room?.maxParticipants ?? 0}
            </Badge>
            <Button variant="outline" size="sm" onClick={onLeave}>
              Zapusti
            </Button>
          </div>
        </CardHeader>
        <CardContent>{controls}</CardContent>
      </Card>
      <div className="grid gap-4 md:grid-cols-[minmax(0,1fr)_minmax(0,2fr)]">
        <Card>
          <CardHeader>
            <CardTitle>Udeleženci</CardTitle>
          </CardHeader>
          <CardContent>
            {participants.length === 0 ? (
              <p className="text-sm text-muted-foreground">Nihče še ni v učilnici.</p>
            ) : (
              <ul className="space-y-2" aria-label="Udeleženci">
                {participants.map((p) => (
                  <li
                    key={p.id}
                    className="flex items-center gap-2"
                    data-testid="study-room-participant"
                  >
                    <span
                      aria-hidden="true"
                      className="flex size-8 shrink-0 items-center justify-center rounded-full bg-primary/10 text-sm font-medium text-primary"
                    >
                      {p.name.charAt(0).toUpperCase()}
                    </span>
                    <span className="min-w-0 truncate text-sm">{p.name}</span>
                    {p.role === 'host' && (
                      <Crown aria-label="Gostitelj" className="size-4 text-yellow-500" />
                    )}
                  </li>
                ))}
              </ul>
            )}
          </CardContent>
        </Card>
        <Card>
          <CardHeader>
            <CardTitle>Klepet</CardTitle>
          </CardHeader>
          <CardContent className="space-y-3">
            <ol
              className="max-h-72 space-y-1 overflow-y-auto text-sm"
              aria-label="Klepet"
              aria-live="polite"
            >
              {chat.map((line) =>
                line.type === 'system' ? (
                  <li key={line.id} className="text-muted-foreground italic">
                    {line.content}
                  </li>
                ) : (
                  <li key={line.id} className="break-words">
                    <span className="font-medium">{line.userName}</span>: {line.content}
                  </li>
                ),
              )}
            </ol>
            <form className="flex gap-2" onSubmit={onSend}>
              <Input
                value={draft}
                onChange={(event) => onDraft(event.target.value)}
                placeholder="Vpiši sporočilo..."
                aria-label="Sporočilo"
              />
              <Button type="submit" size="icon" aria-label="Pošlji">
                <Send aria-hidden="true" />
              </Button>
            </form>
          </CardContent>
        </Card>
      </div>
    </div>
  );
}
