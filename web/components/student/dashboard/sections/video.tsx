import { MonitorPlay, Video } from 'lucide-react';
import { useNavigate } from 'react-router';
import { SectionHeading } from '@/components/student/dashboard/sections/section-heading';
import { Card, CardContent, CardDescription, CardHeader, CardTitle } from '@/components/ui/card';

export function VideoSection() {
  const navigate = useNavigate();
  const tiles = [
    {
      icon: MonitorPlay,
      title: 'Video hub',
      description: 'Ogledajte posnete video predavanja in konference',
      body: 'Dostopajte do knjižnice video vsebin z možnostjo beleženja zapiskov ob določenih časih.',
      path: '/video',
    },
    {
      icon: Video,
      title: 'Video konferenca',
      description: 'Začnite novo video konferenco',
      body: 'Organizirajte video sestanke z učitelji in sošolci z uporabo Jitsi Meet.',
      path: '/video/meeting/new',
    },
  ];
  return (
    <div className="space-y-6">
      <SectionHeading title="Video vsebine" line="Ogledajte video predavanja in konference" />
      <div className="grid gap-4 md:grid-cols-2">
        {tiles.map(({ icon: Icon, title, description, body, path }) => (
          <Card
            key={title}
            role="link"
            tabIndex={0}
            className="cursor-pointer transition-shadow hover:shadow-md"
            onClick={() => navigate(path)}
            onKeyDown={(event) => event.key === 'Enter' && navigate(path)}
          >
            <CardHeader>
              <CardTitle className="flex items-center gap-2">
                <Icon aria-hidden="true" className="size-5 text-primary" />
                {title}
              </CardTitle>
              <CardDescription>{description}</CardDescription>
            </CardHeader>
            <CardContent>
              <p className="text-sm text-muted-foreground">{body}</p>
            </CardContent>
          </Card>
        ))}
      </div>
      <Card>
        <CardHeader>
          <CardTitle>Hitri dostop</CardTitle>
          <CardDescription>Nedavne video dejavnosti</CardDescription>
        </CardHeader>
        <CardContent className="space-y-2">
          {/* No video activity is recorded yet, so none is shown as the student's. */}
          <p className="text-sm text-muted-foreground">Ni še nedavnih video dejavnosti.</p>
        </CardContent>
      </Card>
    </div>
  );
}
