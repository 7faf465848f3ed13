/** The community section of the student dashboard: live study rooms, mentoring and the shared canvas. */
import { CollaborativeCanvas } from '@/components/canvas/lazy-canvas';
import { LiveStudyRooms } from '@/components/community/live-study-rooms';
import { PeerMentoring } from '@/components/community/peer-mentoring';
import { PeerReview } from '@/components/community/peer-review';
import { SectionHeading } from '@/components/student/dashboard/sections/section-heading';
import { Card, CardContent, CardDescription, CardHeader, CardTitle } from '@/components/ui/card';
import { Tabs, TabsContent, TabsList, TabsTrigger } from '@/components/ui/tabs';

const SUBJECTS = ['Matematika', 'Slovenščina', 'Angleščina', 'Fizika'];

interface SocialSectionProps {
  session: { user?: { id?: string | null; name?: string | null } } | null;
}

export function SocialSection({ session }: SocialSectionProps) {
  const userId = session?.user?.id ?? '';
  const userName = session?.user?.name ?? '';
  return (
    <div className="space-y-6">
      <SectionHeading
        title="Skupnost"
        line="Pridruži se skupnemu učenju, najdi mentorja ali sodeluj na interaktivnih platnih"
      />
      <Tabs defaultValue="rooms">
        <TabsList className="w-full sm:w-fit">
          <TabsTrigger value="rooms">Žive učilnice</TabsTrigger>
          <TabsTrigger value="mentoring">Mentoring</TabsTrigger>
          <TabsTrigger value="review">Peer Review</TabsTrigger>
          <TabsTrigger value="canvas">Skupna platna</TabsTrigger>
        </TabsList>
        <TabsContent value="rooms">
          <LiveStudyRooms userId={userId} userName={userName} />
        </TabsContent>
        <TabsContent value="mentoring">
          <PeerMentoring userId={userId} userSubjects={SUBJECTS} />
        </TabsContent>
        <TabsContent value="review">
          <PeerReview userId={userId} />
        </TabsContent>
        <TabsContent value="canvas">
          <Card>
            <CardHeader>
              <CardTitle>Kolaborativna platna</CardTitle>
              <CardDescription>
                Sodeluj v realnem času z drugimi študenti na interaktivnih platnih
              </CardDescription>
            </CardHeader>
            <CardContent>
              <CollaborativeCanvas
                canvasId="default-canvas"
                groupId="general"
                userId={userId}
                userName={userName}
              />
            </CardContent>
          </Card>
        </TabsContent>
      </Tabs>
    </div>
  );
}
