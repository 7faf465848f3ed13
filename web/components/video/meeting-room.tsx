import { ArrowLeft } from 'lucide-react';
import { useNavigate } from 'react-router';
import { PageLoading } from '@/components/page-loading';
import { useSession } from '@/components/session-provider';
import { Badge } from '@/components/ui/badge';
import { Button } from '@/components/ui/button';
import { Card, CardContent, CardDescription, CardHeader, CardTitle } from '@/components/ui/card';
import { VideoConference } from '@/components/video/video-conference';
import { useMeeting } from '@/hooks';

/** One meeting: a published live session found by its room, or a new ad-hoc conference ("new"). */
export function MeetingRoom({ id }: { id: string }) {
  const { data: session, status } = useSession();
  const meeting = useMeeting(id, Boolean(session));
  const navigate = useNavigate();
  const back = (
    <Button variant="ghost" onClick={() => navigate('/video')}>
      <ArrowLeft aria-hidden="true" />
      Back to Video Hub
    </Button>
  );

  if (status === 'loading' || meeting.isLoading) return <PageLoading />;
  if (!session) {
    return (
      <main className="flex min-h-screen items-center justify-center p-4">
        <Card className="w-full max-w-md text-center">
          <CardHeader>
            <CardTitle>Authentication Required</CardTitle>
            <CardDescription>Please sign in to join this video meeting.</CardDescription>
          </CardHeader>
          <CardContent>
            <Button onClick={() => navigate('/login')}>Sign In</Button>
          </CardContent>
        </Card>
      </main>
    );
  }
  if (id === 'new') {
    return (
      <main className="mx-auto max-w-6xl space-y-6 p-4 md:p-8">
        {back}
        <div>
          <h1 className="text-2xl font-bold tracking-tight">New Video Conference</h1>
          <p className="text-muted-foreground">Start a new video meeting</p>
        </div>
        <VideoConference
          roomName={`ai-learning-${Date.now()}`}
          onMeetingEnd={() => navigate('/video')}
        />
      </main>
    );
  }
  if (!meeting.data) {
    return (
      <main className="flex min-h-screen items-center justify-center p-4">
        <Card className="w-full max-w-md text-center">
          <CardHeader>
            <CardTitle>Meeting Not Found</CardTitle>
            <CardDescription>
              The meeting you&apos;re looking for doesn&apos;t exist or has ended.
            </CardDescription>
          </CardHeader>
          <CardContent>{back}</CardContent>
        </Card>
      </main>
    );
  }
  const found = meeting.data;
  return (
    <main className="mx-auto max-w-6xl space-y-6 p-4 md:p-8">
      <div className="space-y-3">
        {back}
        <div className="flex flex-wrap items-start justify-between gap-3">
          <div>
            <h1 className="text-2xl font-bold tracking-tight">{found.title}</h1>
            <p className="text-sm text-muted-foreground">
              {found.teacher.name}
              {found.course ? ` · ${found.course.title}` : ''} ·{' '}
              {new Date(found.createdAt).toLocaleString()}
            </p>
          </div>
          <Badge variant="destructive" className="animate-pulse">
            LIVE
          </Badge>
        </div>
      </div>
      {found.content ? (
        <Card>
          <CardHeader>
            <CardTitle>Meeting Details</CardTitle>
          </CardHeader>
          <CardContent>
            <p className="text-sm whitespace-pre-wrap">{found.content}</p>
          </CardContent>
        </Card>
      ) : null}
      <VideoConference roomId={id} roomName={found.title} />
    </main>
  );
}
