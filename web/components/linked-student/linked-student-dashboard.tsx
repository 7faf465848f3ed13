import {
  BarChart3,
  Bot,
  GraduationCap,
  Handshake,
  LayoutDashboard,
  type LucideIcon,
  Users,
  UsersRound,
  Wrench,
} from 'lucide-react';
import { useState } from 'react';
import { Navigate } from 'react-router';
import { AIChatHistory } from '@/components/ai/ai-chat-history';
import { PeerReview } from '@/components/community/peer-review';
import { StudyGroupsWithRoles } from '@/components/groups/study-groups-with-roles';
import { GlobalSearch } from '@/components/navigation/global-search';
import { SectionBoundary } from '@/components/section-boundary';
import { useSession } from '@/components/session-provider';
import { SectionHeading } from '@/components/student/dashboard/sections/section-heading';
import { SignOutButton } from '@/components/student/dashboard/sign-out-button';
import { ThemeToggle } from '@/components/theme-toggle';
import { Avatar, AvatarFallback } from '@/components/ui/avatar';
import { Badge } from '@/components/ui/badge';
import { Card, CardContent, CardDescription, CardHeader, CardTitle } from '@/components/ui/card';
import { Progress } from '@/components/ui/progress';
import { useGroups, useStudents } from '@/hooks';
import { cn } from '@/lib/utils';
import { ToSignIn } from '@/components/to-sign-in';

const SECTIONS: { id: string; label: string; icon: LucideIcon }[] = [
  { id: 'overview', label: 'Pregled', icon: LayoutDashboard },
  { id: 'groups', label: 'Skupine', icon: UsersRound },
  { id: 'peers', label: 'Soošolci', icon: Users },
  { id: 'collaboration', label: 'Sodelovanje', icon: Handshake },
  { id: 'progress', label: 'Napredek', icon: BarChart3 },
  { id: 'tools', label: 'Orodja', icon: Wrench },
];

/** The students' group-learning dashboard: groups, classmates, peer review, progress and tools. */
export function LinkedStudentDashboard() {
  const { data: session, status } = useSession();
  if (status === 'loading') return <p className="p-6">Loading...</p>;
  if (!session) return <ToSignIn />;
  if (session.user.role !== 'STUDENT') return <Navigate to="/dashboard/teacher" replace />;
  return <Frame userId={session.user.id ?? ''} name={session.user.name ?? ''} />;
}

function Frame({ userId, name }: { userId: string; name: string }) {
  const [active, setActive] = useState('overview');
  return (
    <div className="flex min-h-screen flex-col bg-muted/40">
      <header className="sticky top-0 z-40 flex h-16 items-center gap-2 border-b bg-background/90 px-3 backdrop-blur sm:px-4">
        <span className="flex size-8 shrink-0 items-center justify-center rounded-lg bg-gradient-to-br from-indigo-500 to-purple-600 text-white">
          <GraduationCap aria-hidden className="size-5" />
        </span>
        <span className="text-lg font-semibold">Tavrel</span>
        <div className="ml-auto flex items-center gap-2">
          <GlobalSearch className="hidden sm:flex" />
          <ThemeToggle />
          <Avatar className="size-8">
            <AvatarFallback className="bg-primary/10 text-primary">
              {name.charAt(0).toUpperCase() || 'U'}
            </AvatarFallback>
          </Avatar>
          <Badge variant="secondary" className="hidden sm:inline-flex">
            Povezani učenec
          </Badge>
          <SignOutButton compact />
        </div>
      </header>
      <div className="flex flex-1 flex-col md:flex-row">
        <nav className="border-b bg-background p-4 md:w-64 md:shrink-0 md:border-r md:border-b-0">
          <p className="font-semibold">Povezani učenci</p>
          <p className="mb-3 text-sm text-muted-foreground">Skupinsko učenje</p>
          <ul className="flex gap-1 overflow-x-auto md:flex-col">
            {SECTIONS.map((section) => {
              const Icon = section.icon;
              return (
                <li key={section.id}>
                  <button
                    type="button"
                    aria-current={active === section.id ? 'page' : undefined}
                    onClick={() => setActive(section.id)}
                    className={cn(
                      'flex w-full items-center gap-2 rounded-md px-3 py-2 text-sm whitespace-nowrap',
                      active === section.id
                        ? 'bg-primary text-primary-foreground'
                        : 'hover:bg-muted',
                    )}
                  >
                    <Icon className="size-4" aria-hidden />
                    {section.label}
                  </button>
                </li>
              );
            })}
          </ul>
        </nav>
        <main className="min-w-0 flex-1 space-y-6 p-4 lg:p-6">
          <SectionBoundary key={active}>
            <Section id={active} userId={userId} name={name} onOpen={setActive} />
          </SectionBoundary>
        </main>
      </div>
    </div>
  );
}

function Section({
  id,
  userId,
  name,
  onOpen,
}: {
  id: string;
  userId: string;
  name: string;
  onOpen: (id: string) => void;
}) {
  switch (id) {
    case 'groups':
      return (
        <>
          <SectionHeading title="Študijske skupine" line="Sodeluj z drugimi učenci" />
          <Card>
            <CardHeader>
              <CardTitle>Moje skupine</CardTitle>
              <CardDescription>Skupine, ki jih vodim ali v katerih sodelujem</CardDescription>
            </CardHeader>
            <CardContent>
              <StudyGroupsWithRoles userId={userId} />
            </CardContent>
          </Card>
        </>
      );
    case 'peers':
      return <Peers />;
    case 'collaboration':
      return (
        <>
          <SectionHeading title="Sodelovanje" line="Sodeluj in pomaga drugim učencem" />
          <Card>
            <CardHeader>
              <CardTitle>Peer Review</CardTitle>
              <CardDescription>Oceni in komentiraj delo sošolcev</CardDescription>
            </CardHeader>
            <CardContent>
              <PeerReview userId={userId} />
            </CardContent>
          </Card>
          <Card>
            <CardHeader>
              <CardTitle>Skupinske aktivnosti</CardTitle>
              <CardDescription>Trenutne skupinske naloge in projekti</CardDescription>
            </CardHeader>
            <CardContent className="text-muted-foreground">
              Ni aktivnih skupinskih nalog
            </CardContent>
          </Card>
        </>
      );
    case 'progress':
      return <GroupProgress />;
    case 'tools':
      return (
        <>
          <SectionHeading title="Orodja" line="Orodja za skupinsko učenje" />
          <Card>
            <CardHeader>
              <CardTitle>AI pomočnik</CardTitle>
              <CardDescription>Vprašaj za pomoč pri skupinskem učenju</CardDescription>
            </CardHeader>
            <CardContent>
              <AIChatHistory />
            </CardContent>
          </Card>
          <Card>
            <CardHeader>
              <CardTitle>Skupinska komunikacija</CardTitle>
              <CardDescription>Poveži se s sošolci</CardDescription>
            </CardHeader>
            <CardContent className="text-muted-foreground">
              Komunikacijska orodja kmalu na voljo
            </CardContent>
          </Card>
        </>
      );
    default:
      return <Overview name={name} onOpen={onOpen} />;
  }
}

function Overview({ name, onOpen }: { name: string; onOpen: (id: string) => void }) {
  const groups = useGroups();
  const figures = [
    { label: 'Moje skupine', value: groups.data?.length ?? 0 },
    { label: 'Soošolci', value: 0 },
    { label: 'Peer review', value: 0 },
    { label: 'Dosežki', value: 0 },
  ];
  const shortcuts = [
    {
      title: 'Pridruži se skupini',
      line: 'Najdi študijsko skupino',
      target: 'groups',
      icon: UsersRound,
    },
    { title: 'Peer review', line: 'Oceni delo sošolcev', target: 'collaboration', icon: Handshake },
    { title: 'AI pomočnik', line: 'Vprašaj za pomoč', target: 'tools', icon: Bot },
  ];
  return (
    <>
      <SectionHeading title="Pregled" line={`Dobrodošli v skupinsko učenje, ${name}!`} />
      <div className="grid grid-cols-2 gap-4 lg:grid-cols-4">
        {figures.map((figure) => (
          <Card key={figure.label}>
            <CardContent className="pt-6">
              <p className="text-sm text-muted-foreground">{figure.label}</p>
              <p className="text-3xl font-bold" data-testid={`figure-${figure.label}`}>
                {figure.value}
              </p>
            </CardContent>
          </Card>
        ))}
      </div>
      <div className="grid gap-4 md:grid-cols-3">
        {shortcuts.map((shortcut) => {
          const Icon = shortcut.icon;
          return (
            <button
              key={shortcut.title}
              type="button"
              onClick={() => onOpen(shortcut.target)}
              className="rounded-xl border bg-card p-5 text-left shadow-sm transition-shadow hover:shadow-md"
            >
              <Icon className="mb-2 size-6 text-primary" aria-hidden />
              <p className="font-semibold">{shortcut.title}</p>
              <p className="text-sm text-muted-foreground">{shortcut.line}</p>
            </button>
          );
        })}
      </div>
    </>
  );
}

function Peers() {
  const students = useStudents();
  const peers = (students.data ?? []).slice(0, 6);
  return (
    <>
      <SectionHeading title="Soošolci" line="Poveži se z drugimi učenci" />
      {peers.length === 0 ? (
        <Card>
          <CardContent className="py-10 text-center">
            <p className="font-semibold">Ni soošolcev</p>
            <p className="text-muted-foreground">
              Pridruži se skupini za povezovanje z drugimi učenci
            </p>
          </CardContent>
        </Card>
      ) : (
        <div className="grid gap-4 sm:grid-cols-2 lg:grid-cols-3">
          {peers.map((peer) => (
            <Card key={peer.id}>
              <CardContent className="flex items-center gap-3 pt-6">
                <Avatar>
                  <AvatarFallback>
                    {(peer.name || peer.email).charAt(0).toUpperCase()}
                  </AvatarFallback>
                </Avatar>
                <div className="min-w-0 flex-1">
                  <p className="truncate font-medium">{peer.name || 'Brez imena'}</p>
                  <p className="truncate text-sm text-muted-foreground">{peer.email}</p>
                </div>
                <Badge variant="secondary">Soošolec</Badge>
              </CardContent>
            </Card>
          ))}
        </div>
      )}
    </>
  );
}

/** Fixed sample figures: the group comparison has no stored source yet. */
function GroupProgress() {
  return (
    <>
      <SectionHeading
        title="Skupinski napredek"
        line="Sledi napredku skupine in primerjaj z drugimi"
      />
      <div className="grid gap-4 md:grid-cols-2">
        <Card>
          <CardHeader>
            <CardTitle>Moja učna pot</CardTitle>
            <CardDescription>Primerjava z skupino</CardDescription>
          </CardHeader>
          <CardContent className="space-y-4">
            <Bar label="Moj napredek" value={75} />
            <Bar label="Povprečje skupine" value={68} />
          </CardContent>
        </Card>
        <Card>
          <CardHeader>
            <CardTitle>Dosežki skupine</CardTitle>
            <CardDescription>Skupinski dosežki in nagrade</CardDescription>
          </CardHeader>
          <CardContent className="space-y-2">
            <p className="flex justify-between">
              <span>Skupinski dosežki</span>
              <span className="font-semibold">3</span>
            </p>
            <p className="flex justify-between">
              <span>Moji dosežki</span>
              <span className="font-semibold">2</span>
            </p>
            <p className="text-green-600 dark:text-green-400">Odlično sodelovanje!</p>
          </CardContent>
        </Card>
      </div>
    </>
  );
}

function Bar({ label, value }: { label: string; value: number }) {
  return (
    <div className="space-y-1">
      <p className="flex justify-between text-sm">
        <span>{label}</span>
        <span>{value}%</span>
      </p>
      <Progress value={value} aria-label={label} />
    </div>
  );
}
