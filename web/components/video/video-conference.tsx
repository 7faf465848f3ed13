import { MessageSquare, Mic, MicOff, PhoneOff, Users, Video, VideoOff } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import { useSession } from '@/components/session-provider';
import { Badge } from '@/components/ui/badge';
import { Button } from '@/components/ui/button';
import { Card, CardContent, CardHeader, CardTitle } from '@/components/ui/card';
import { FormField } from '@/components/ui/form-field';
import { Input } from '@/components/ui/input';
import {
  isMeetingId,
  loadConferenceScript,
  type ConferenceApi,
} from '@/components/video/conference-script';
import {
  fetchConferenceAccess,
  sendJitsiTelemetry,
  type ConferenceAccess,
} from '@/hooks/useVideos';

interface VideoConferenceProps {
  roomId?: string;
  roomName?: string;
  onMeetingEnd?: () => void;
}

interface Joined {
  room: string;
  access: ConferenceAccess;
}

interface NetworkInformation {
  effectiveType?: string;
  downlink?: number;
  rtt?: number;
}

/** The join card and, once joined, the embedded conference with its own control bar. */
export function VideoConference({
  roomId,
  roomName = 'AI Learning Session',
  onMeetingEnd,
}: VideoConferenceProps) {
  const { data: session } = useSession();
  const [meetingId, setMeetingId] = useState(() => roomId ?? `ai-learning-${Date.now()}`);
  const [joined, setJoined] = useState<Joined | null>(null);
  const [loading, setLoading] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [access, setAccess] = useState<ConferenceAccess | null>(null);
  const [micOff, setMicOff] = useState(false);
  const [cameraOff, setCameraOff] = useState(false);
  const [chatOpen, setChatOpen] = useState(false);
  const [participants, setParticipants] = useState<string[]>([]);
  const frameRef = useRef<HTMLDivElement>(null);
  const apiRef = useRef<ConferenceApi | null>(null);
  const endRef = useRef(onMeetingEnd);
  endRef.current = onMeetingEnd;

  // Ending the conference removes its frame, which releases camera and microphone.
  const endConference = () => {
    const api = apiRef.current;
    apiRef.current = null;
    if (!api) return false;
    try {
      api.executeCommand('hangup');
    } finally {
      api.dispose();
    }
    return true;
  };

  const leave = () => {
    const wasJoined = endConference();
    setJoined(null);
    setParticipants([]);
    setMicOff(false);
    setCameraOff(false);
    setChatOpen(false);
    if (wasJoined) endRef.current?.();
  };
  const leaveRef = useRef(leave);
  leaveRef.current = leave;

  useEffect(() => {
    if (!joined || !frameRef.current || !window.JitsiMeetExternalAPI) return;
    const api = new window.JitsiMeetExternalAPI(joined.access.host, {
      roomName: joined.room,
      parentNode: frameRef.current,
      width: '100%',
      height: '100%',
      ...(joined.access.token ? { jwt: joined.access.token } : {}),
      userInfo: { displayName: session?.user.name ?? undefined },
    });
    apiRef.current = api;
    const add = (id?: string) =>
      id && setParticipants((list) => (list.includes(id) ? list : [...list, id]));
    api.addListener('videoConferenceJoined', (payload) => {
      console.log('Joined conference', payload);
      add(payload?.id);
    });
    api.addListener('participantJoined', (payload) => {
      console.log('Participant joined:', payload);
      add(payload?.id);
    });
    api.addListener('participantLeft', (payload) => {
      console.log('Participant left:', payload);
      setParticipants((list) => list.filter((id) => id !== payload?.id));
    });
    api.addListener('audioMuteStatusChanged', (payload) => setMicOff(Boolean(payload?.muted)));
    api.addListener('videoMuteStatusChanged', (payload) => setCameraOff(Boolean(payload?.muted)));
    api.addListener('chatUpdated', (payload) => setChatOpen(Boolean(payload?.isOpen)));
    api.addListener('videoConferenceLeft', () => leaveRef.current());
    api.addListener('readyToClose', () => leaveRef.current());
    return () => {
      // Leaving the page (or the component) ends the conference too.
      if (apiRef.current === api) endConference();
    };
    // The conference is made once per join; the user's name is read at that moment.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [joined]);

  if (!session) {
    return (
      <p className="text-center text-muted-foreground">Please sign in to join video conferences</p>
    );
  }

  const join = async () => {
    setError(null);
    setLoading(true);
    const room = meetingId;
    try {
      const granted = await fetchConferenceAccess(room);
      setAccess(granted);
      try {
        await loadConferenceScript(granted.origin);
      } catch (failure) {
        const message = failure instanceof Error ? failure.message : String(failure);
        reportLoadFailure(room, message, session.user);
        throw failure;
      }
      setJoined({ room, access: granted });
    } catch (failure) {
      const message = failure instanceof Error ? failure.message : String(failure);
      console.error('Jitsi load failed:', message);
      setError(message);
    } finally {
      setLoading(false);
    }
  };

  if (joined) {
    return (
      <div className="relative h-[70vh] min-h-[600px] w-full overflow-hidden rounded-lg border bg-black">
        <div ref={frameRef} className="size-full" data-testid="conference-frame" />
        <Badge variant="secondary" className="absolute top-3 right-3 gap-1">
          <Users aria-hidden="true" className="size-3" />
          <span aria-label="Participants">{participants.length}</span>
        </Badge>
        <div className="absolute bottom-4 left-1/2 flex -translate-x-1/2 gap-2 rounded-full bg-background/90 p-2 shadow">
          <Button
            size="icon"
            variant={micOff ? 'destructive' : 'secondary'}
            aria-label={micOff ? 'Unmute microphone' : 'Mute microphone'}
            aria-pressed={micOff}
            onClick={() => apiRef.current?.executeCommand('toggleAudio')}
          >
            {micOff ? <MicOff /> : <Mic />}
          </Button>
          <Button
            size="icon"
            variant={cameraOff ? 'destructive' : 'secondary'}
            aria-label={cameraOff ? 'Turn camera on' : 'Turn camera off'}
            aria-pressed={cameraOff}
            onClick={() => apiRef.current?.executeCommand('toggleVideo')}
          >
            {cameraOff ? <VideoOff /> : <Video />}
          </Button>
          <Button
            size="icon"
            variant={chatOpen ? 'default' : 'secondary'}
            aria-label="Chat"
            aria-pressed={chatOpen}
            onClick={() => apiRef.current?.executeCommand('toggleChat')}
          >
            <MessageSquare />
          </Button>
          <Button size="icon" variant="destructive" aria-label="Leave" onClick={leave}>
            <PhoneOff />
          </Button>
        </div>
      </div>
    );
  }

  const validId = isMeetingId(meetingId);
  return (
    <Card className="mx-auto max-w-lg">
      <CardHeader>
        <CardTitle>Join Video Conference</CardTitle>
      </CardHeader>
      <CardContent className="space-y-4">
        <FormField id="conference-room-name" label="Room Name">
          <Input value={roomName} readOnly />
        </FormField>
        <FormField
          id="conference-meeting-id"
          label="Meeting ID"
          error={validId ? undefined : 'A meeting ID holds 1 to 128 letters, digits, "-" or "_".'}
        >
          <Input
            value={meetingId}
            maxLength={128}
            onChange={(e) => setMeetingId(e.target.value.trim())}
          />
        </FormField>
        {error ? (
          <div
            role="alert"
            className="space-y-3 rounded-md border border-destructive/50 p-3 text-sm"
          >
            <p className="font-medium text-destructive">Failed to load video engine: {error}</p>
            <p className="text-muted-foreground">
              Check network access to <code>{access?.host ?? 'the conference service'}</code> or
              disable ad-blockers that block external scripts.
            </p>
            <div className="flex flex-wrap gap-2">
              <Button size="sm" disabled={loading || !validId} onClick={() => void join()}>
                Retry
              </Button>
              <Button size="sm" variant="outline" onClick={() => setError(null)}>
                Cancel
              </Button>
              {access ? (
                <Button
                  size="sm"
                  variant="outline"
                  onClick={() =>
                    window.open(
                      `${access.origin}/${encodeURIComponent(meetingId)}`,
                      '_blank',
                      'noopener,noreferrer',
                    )
                  }
                >
                  Open in Jitsi (new tab)
                </Button>
              ) : null}
            </div>
          </div>
        ) : (
          <Button className="w-full" disabled={loading || !validId} onClick={() => void join()}>
            {loading ? 'Loading...' : 'Join Meeting'}
          </Button>
        )}
      </CardContent>
    </Card>
  );
}

function reportLoadFailure(meetingId: string, error: string, user: { id: string; email: string }) {
  const connection = (navigator as Navigator & { connection?: NetworkInformation }).connection;
  sendJitsiTelemetry({
    event: 'jitsi_load_error',
    meetingId,
    error,
    timestamp: new Date().toISOString(),
    url: window.location.href,
    userAgent: navigator.userAgent,
    platform: navigator.platform,
    language: navigator.language,
    online: navigator.onLine,
    connection: connection
      ? {
          effectiveType: connection.effectiveType,
          downlink: connection.downlink,
          rtt: connection.rtt,
        }
      : null,
    sessionUser: { id: user.id, email: user.email },
  }).catch(() => console.error('Failed to send Jitsi telemetry'));
}
