import { formatDistanceToNow } from 'date-fns';
import { sl } from 'date-fns/locale';
import { Play, Plus, Video } from 'lucide-react';
import { useState } from 'react';
import { useNavigate } from 'react-router';
import { PageLoading } from '@/components/page-loading';
import { useSession } from '@/components/session-provider';
import { Badge } from '@/components/ui/badge';
import { Button } from '@/components/ui/button';
import { Card, CardContent, CardHeader, CardTitle } from '@/components/ui/card';
import { Dialog, DialogContent, DialogHeader, DialogTitle } from '@/components/ui/dialog';
import { Spinner } from '@/components/ui/spinner';
import { Tabs, TabsContent, TabsList, TabsTrigger } from '@/components/ui/tabs';
import { CreateVideoDialog } from '@/components/video/create-video-dialog';
import { notesKey, readNotes } from '@/components/video/video-notes-store';
import { VideoNotes } from '@/components/video/video-notes';
import { VideoPlayer } from '@/components/video/video-player';
import { formatMinutes } from '@/components/video/video-time';
import { useRecordVideoView, useVideos, type VideoMaterial, type VideoTab } from '@/hooks';

/** Recorded lessons with a player and personal notes, and live sessions to join. */
export function VideoHub() {
  const { data: session } = useSession();
  const [tab, setTab] = useState<VideoTab>('recorded');
  const [selected, setSelected] = useState<VideoMaterial | null>(null);
  const [creating, setCreating] = useState(false);
  const videos = useVideos(tab, Boolean(session));
  const navigate = useNavigate();

  if (!session) return <PageLoading />;
  const join = (video: VideoMaterial) => {
    if (video.meetingId) navigate(`/video/meeting/${encodeURIComponent(video.meetingId)}`);
  };

  return (
    <main className="mx-auto max-w-6xl space-y-6 p-4 md:p-8">
      <div className="flex flex-wrap items-start justify-between gap-4">
        <div>
          <h1 className="text-2xl font-bold tracking-tight">Video Hub</h1>
          <p className="text-muted-foreground">Watch recorded lessons and join live sessions</p>
        </div>
        {session.user.role === 'TEACHER' ? (
          <Button onClick={() => setCreating(true)}>
            <Plus aria-hidden="true" />
            Create Video
          </Button>
        ) : null}
      </div>
      <CreateVideoDialog open={creating} onOpenChange={setCreating} />

      <Tabs value={tab} onValueChange={(value) => setTab(value as VideoTab)}>
        <TabsList className="flex-wrap">
          <TabsTrigger value="recorded">Recorded Videos</TabsTrigger>
          <TabsTrigger value="live">Live Sessions</TabsTrigger>
          <TabsTrigger value="all">All Videos</TabsTrigger>
        </TabsList>
        <TabsContent value={tab} className="pt-4">
          <VideoList
            tab={tab}
            state={videos}
            userId={session.user.id}
            onWatch={setSelected}
            onJoin={join}
          />
        </TabsContent>
      </Tabs>

      <PlayerDialog video={selected} onClose={() => setSelected(null)} />
    </main>
  );
}

function VideoList({
  tab,
  state,
  userId,
  onWatch,
  onJoin,
}: {
  tab: VideoTab;
  state: ReturnType<typeof useVideos>;
  userId: string;
  onWatch: (video: VideoMaterial) => void;
  onJoin: (video: VideoMaterial) => void;
}) {
  if (state.isPending) {
    return (
      <div role="status" className="flex justify-center py-12">
        <Spinner className="size-6" />
        <span className="sr-only">Loading...</span>
      </div>
    );
  }
  if (state.isError) {
    return (
      <p role="alert" className="py-12 text-center text-destructive">
        Failed to fetch videos
      </p>
    );
  }
  const list =
    tab === 'recorded' ? state.data.filter((video) => !video.isLive && video.url) : state.data;
  if (list.length === 0) {
    return (
      <p className="py-12 text-center text-muted-foreground">
        {tab === 'live' ? 'No live sessions yet' : 'No videos yet'}
      </p>
    );
  }
  return (
    <div className="grid gap-4 sm:grid-cols-2 lg:grid-cols-3">
      {list.map((video) =>
        tab === 'recorded' ? (
          <RecordedCard key={video.id} video={video} userId={userId} onWatch={onWatch} />
        ) : (
          <Card key={video.id} data-testid="video-card">
            <CardHeader>
              <CardTitle className="text-base">{video.title}</CardTitle>
              <CourseLine video={video} />
            </CardHeader>
            <CardContent className="flex flex-wrap items-center gap-2">
              {tab === 'live' ? (
                <p className="text-sm text-muted-foreground">Live session</p>
              ) : (
                <>
                  <Badge variant={video.isLive ? 'destructive' : 'secondary'}>
                    {video.isLive ? 'Live' : 'Recorded'}
                  </Badge>
                  <DurationBadge video={video} />
                </>
              )}
              <div className="ml-auto">
                {video.isLive ? (
                  <Button size="sm" onClick={() => onJoin(video)}>
                    {tab === 'live' ? 'Join Meeting' : 'Join'}
                  </Button>
                ) : video.url ? (
                  <Button size="sm" variant="outline" onClick={() => onWatch(video)}>
                    Watch
                  </Button>
                ) : null}
              </div>
            </CardContent>
          </Card>
        ),
      )}
    </div>
  );
}

function RecordedCard({
  video,
  userId,
  onWatch,
}: {
  video: VideoMaterial;
  userId: string;
  onWatch: (video: VideoMaterial) => void;
}) {
  // Notes stay in this browser, so their count is read here rather than from the server.
  const noteCount = readNotes(notesKey(userId, video.id))?.length ?? 0;
  const watched = video.materialProgresses[0]?.completed ?? false;
  return (
    <Card data-testid="video-card" className="overflow-hidden pt-0">
      <button
        type="button"
        aria-label={`Play ${video.title}`}
        className="group relative flex aspect-video w-full items-center justify-center bg-muted"
        onClick={() => onWatch(video)}
      >
        {video.thumbnailUrl ? (
          <img src={video.thumbnailUrl} alt="" className="size-full object-cover" />
        ) : (
          <Video aria-hidden="true" className="size-10 text-muted-foreground" />
        )}
        <span className="absolute inset-0 flex items-center justify-center bg-black/40 opacity-0 transition-opacity group-hover:opacity-100">
          <Play aria-hidden="true" className="size-10 text-white" />
        </span>
        <DurationBadge video={video} className="absolute right-2 bottom-2" />
      </button>
      <CardHeader>
        <CardTitle className="text-base">{video.title}</CardTitle>
        <CourseLine video={video} />
      </CardHeader>
      <CardContent className="flex flex-wrap items-center gap-x-3 gap-y-1 text-sm text-muted-foreground">
        <span>{watched ? 'Watched' : 'Not watched'}</span>
        <span>{noteCount} notes</span>
        <span>
          {formatDistanceToNow(new Date(video.createdAt), { addSuffix: true, locale: sl })}
        </span>
      </CardContent>
    </Card>
  );
}

function CourseLine({ video }: { video: VideoMaterial }) {
  return video.course ? (
    <p className="text-sm text-muted-foreground">Course: {video.course.title}</p>
  ) : null;
}

function DurationBadge({ video, className }: { video: VideoMaterial; className?: string }) {
  return video.duration ? (
    <Badge variant="secondary" className={className}>
      {formatMinutes(video.duration)}
    </Badge>
  ) : null;
}

function PlayerDialog({ video, onClose }: { video: VideoMaterial | null; onClose: () => void }) {
  const recordView = useRecordVideoView();
  const [position, setPosition] = useState(0);
  const [seekTo, setSeekTo] = useState<{ seconds: number } | null>(null);
  return (
    <Dialog
      open={video !== null}
      onOpenChange={(open) => {
        if (!open) {
          onClose();
          setPosition(0);
        }
      }}
    >
      <DialogContent className="max-h-[80vh] overflow-y-auto sm:max-w-4xl">
        <DialogHeader>
          <DialogTitle>{video?.title}</DialogTitle>
        </DialogHeader>
        {video ? (
          <div className="space-y-4">
            {video.url ? (
              <VideoPlayer
                key={video.id}
                url={video.url}
                title={video.title}
                duration={video.duration ?? undefined}
                className="aspect-video w-full"
                seekRequest={seekTo}
                onProgress={(progress) => setPosition(progress.playedSeconds)}
                onPlay={() => recordView.mutate(video.id)}
              />
            ) : null}
            <VideoNotes
              videoId={video.id}
              externalTime={position}
              onSeek={(seconds) => setSeekTo({ seconds })}
            />
          </div>
        ) : null}
      </DialogContent>
    </Dialog>
  );
}
