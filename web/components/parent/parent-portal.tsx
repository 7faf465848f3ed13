import { LogOut, MessageCircle } from 'lucide-react';
import { useState } from 'react';
import { AdminEntryLink } from '@/components/admin-entry-link';
import { GlobalSearch } from '@/components/navigation/global-search';
import { NotificationDropdown } from '@/components/navigation/notification-dropdown';
import { ObserverLink } from '@/components/parent/observer-link';
import { ParentMobileNavigation } from '@/components/parent/parent-mobile-navigation';
import { SectionBoundary } from '@/components/section-boundary';
import { useSession } from '@/components/session-provider';
import { SignOutEverywhereButton } from '@/components/sign-out-everywhere-button';
import { ThemeToggle } from '@/components/theme-toggle';
import { Badge } from '@/components/ui/badge';
import { Button } from '@/components/ui/button';
import { Card, CardContent, CardDescription, CardHeader, CardTitle } from '@/components/ui/card';
import { Progress } from '@/components/ui/progress';
import { Spinner } from '@/components/ui/spinner';
import { Tabs, TabsContent, TabsList, TabsTrigger } from '@/components/ui/tabs';
import { type LinkedStudent, useParentStudents } from '@/hooks/useParent';
import { signOut } from '@/lib/auth-client';

const TABS = [
  { id: 'overview', label: 'Overview' },
  { id: 'progress', label: 'Progress' },
  { id: 'assignments', label: 'Assignments' },
  { id: 'observer', label: 'Observer' },
  { id: 'activities', label: 'Activities' },
];

/** Fixed sample rows of the course breakdown, the same for every student. */
const SAMPLE_COURSES = [
  { subject: 'Mathematics', course: 'Advanced Algebra', progress: 85 },
  { subject: 'Science', course: 'Physics Fundamentals', progress: 72 },
  { subject: 'English Literature', course: 'Modern Literature', progress: 91 },
];

const STATUS_VARIANT = {
  overdue: 'destructive',
  completed: 'default',
  pending: 'secondary',
} as const;

const date = (iso: string) => new Date(iso).toLocaleDateString();
const dateTime = (iso: string) => new Date(iso).toLocaleString();

/** The parent's view of their linked children: figures, assignments, activities, observer links. */
export function ParentPortal() {
  const { data: session } = useSession();
  const students = useParentStudents(!!session);
  const [selected, setSelected] = useState<LinkedStudent | null>(null);
  const [section, setSection] = useState('overview');

  if (students.isPending && session) {
    return (
      <div role="status" className="flex min-h-screen items-center justify-center">
        <Spinner className="size-12 text-primary" />
        <span className="sr-only">Loading...</span>
      </div>
    );
  }
  if (students.isError) {
    return (
      <main className="flex min-h-screen flex-col items-center justify-center gap-3 p-6 text-center">
        <h1 className="text-xl font-semibold">Could not load your students</h1>
        <p className="text-muted-foreground">{students.error.message}</p>
        <Button onClick={() => void students.refetch()}>Try again</Button>
      </main>
    );
  }
  const list = students.data ?? [];
  const student = selected ?? list[0];
  if (!student) {
    return (
      <main className="flex min-h-screen flex-col items-center justify-center gap-3 p-6 text-center">
        <h1 className="text-xl font-semibold">No Students Linked</h1>
        <p className="max-w-md text-muted-foreground">
          You haven't linked any student accounts yet. Please contact your child's school
          administrator to link your account.
        </p>
        <Button variant="outline" onClick={() => void signOut({ callbackUrl: '/' })}>
          <LogOut aria-hidden="true" />
          Odjava
        </Button>
      </main>
    );
  }
  const tab = TABS.some((t) => t.id === section) ? section : '';

  return (
    <div className="min-h-screen bg-muted/40 pb-20 md:pb-0">
      {session && (
        <ParentMobileNavigation
          activeSection={section}
          onSectionChange={setSection}
          session={session}
        />
      )}
      <main className="mx-auto max-w-6xl space-y-6 p-4 md:p-8">
        <div className="flex flex-wrap items-start justify-between gap-3">
          <div>
            <h1 className="text-2xl font-bold sm:text-3xl">Parent Portal</h1>
            <p className="text-muted-foreground">Monitor your child's academic progress</p>
          </div>
          <div className="flex flex-wrap items-center gap-2">
            <AdminEntryLink />
            <span className="hidden items-center gap-2 md:flex">
              <GlobalSearch />
              <NotificationDropdown />
              <ThemeToggle />
            </span>
            <Button variant="outline" asChild>
              <a href={`mailto:?subject=${encodeURIComponent(`O učencu ${student.name}`)}`}>
                <MessageCircle aria-hidden="true" />
                Contact Teacher
              </a>
            </Button>
            <span className="hidden md:inline-flex">
              <SignOutEverywhereButton />
            </span>
            <Button
              variant="outline"
              className="hidden md:inline-flex"
              onClick={() => void signOut({ callbackUrl: '/' })}
            >
              <LogOut aria-hidden="true" />
              Odjava
            </Button>
          </div>
        </div>

        <Card>
          <CardHeader>
            <CardTitle>Select Student</CardTitle>
            <CardDescription>Choose which student to view progress for</CardDescription>
          </CardHeader>
          <CardContent className="flex flex-wrap gap-2">
            {list.map((s) => (
              <Button
                key={s.id}
                variant={s.id === student.id ? 'default' : 'outline'}
                className="h-auto py-2"
                aria-pressed={s.id === student.id}
                onClick={() => setSelected(s)}
              >
                {s.avatar ? (
                  <img src={s.avatar} alt="" className="size-8 rounded-full" />
                ) : (
                  <span className="flex size-8 items-center justify-center rounded-full bg-background/20 font-semibold">
                    {s.name.charAt(0).toUpperCase()}
                  </span>
                )}
                <span className="flex flex-col items-start">
                  <span>{s.name}</span>
                  {s.gradeLevel && <span className="text-xs opacity-80">{s.gradeLevel}</span>}
                </span>
              </Button>
            ))}
          </CardContent>
        </Card>

        <Tabs value={tab} onValueChange={setSection}>
          <TabsList className="w-full justify-start overflow-x-auto">
            {TABS.map((t) => (
              <TabsTrigger key={t.id} value={t.id}>
                {t.label}
              </TabsTrigger>
            ))}
          </TabsList>

          <TabsContent value="overview" className="space-y-6">
            <SectionBoundary key={student.id}>
              <div className="grid grid-cols-2 gap-4 lg:grid-cols-4">
                <Figure title="Overall Progress" value={`${student.progress.overall}%`}>
                  <Progress
                    value={student.progress.overall}
                    className="mt-2"
                    aria-label="Overall Progress"
                  />
                </Figure>
                <Figure
                  title="Courses Completed"
                  value={student.progress.courses}
                  caption="Active courses"
                />
                <Figure
                  title="Assignments Done"
                  value={student.progress.assignments}
                  caption="This week"
                />
                <Figure
                  title="Quiz Average"
                  value={`${student.progress.quizzes}%`}
                  caption="Last 30 days"
                />
              </div>
              <Card>
                <CardHeader>
                  <CardTitle>Recent Activities</CardTitle>
                  <CardDescription>Latest activities from {student.name}</CardDescription>
                </CardHeader>
                <CardContent>
                  <ActivityList student={student} limit={5} format={date} />
                </CardContent>
              </Card>
            </SectionBoundary>
          </TabsContent>

          <TabsContent value="progress">
            <SectionBoundary key={student.id}>
              <Card>
                <CardHeader>
                  <CardTitle>Detailed Progress</CardTitle>
                  <CardDescription>Course-by-course progress breakdown</CardDescription>
                </CardHeader>
                <CardContent className="space-y-4">
                  {SAMPLE_COURSES.map((c) => (
                    <div key={c.subject}>
                      <div className="flex justify-between text-sm">
                        <span>
                          <span className="font-medium">{c.subject}</span>{' '}
                          <span className="text-muted-foreground">{c.course}</span>
                        </span>
                        <span>{c.progress}%</span>
                      </div>
                      <Progress
                        value={c.progress}
                        className="mt-1"
                        aria-label={`${c.subject} ${c.course}`}
                      />
                    </div>
                  ))}
                </CardContent>
              </Card>
            </SectionBoundary>
          </TabsContent>

          <TabsContent value="assignments">
            <SectionBoundary key={student.id}>
              <Card>
                <CardHeader>
                  <CardTitle>Upcoming Assignments</CardTitle>
                  <CardDescription>Assignments due soon</CardDescription>
                </CardHeader>
                <CardContent>
                  {student.upcomingAssignments.length === 0 ? (
                    <p className="text-sm text-muted-foreground">No assignments.</p>
                  ) : (
                    <ul className="space-y-3">
                      {student.upcomingAssignments.map((a) => (
                        <li
                          key={a.id}
                          className="flex items-center justify-between gap-3 rounded-md border p-3"
                        >
                          <div>
                            <p className="font-medium">{a.title}</p>
                            <p className="text-sm text-muted-foreground">{a.courseName}</p>
                            <p className="text-xs text-muted-foreground">
                              Due: {a.dueDate ? date(a.dueDate) : '—'}
                            </p>
                          </div>
                          <Badge variant={STATUS_VARIANT[a.status]}>{a.status}</Badge>
                        </li>
                      ))}
                    </ul>
                  )}
                </CardContent>
              </Card>
            </SectionBoundary>
          </TabsContent>

          <TabsContent value="observer">
            <SectionBoundary key={student.id}>
              <Card>
                <CardHeader>
                  <CardTitle>Observer Links</CardTitle>
                  <CardDescription>
                    Generate a temporary observer link for this student
                  </CardDescription>
                </CardHeader>
                <CardContent>
                  <ObserverLink studentId={student.id} />
                </CardContent>
              </Card>
            </SectionBoundary>
          </TabsContent>

          <TabsContent value="activities">
            <SectionBoundary key={student.id}>
              <Card>
                <CardHeader>
                  <CardTitle>Activity Timeline</CardTitle>
                  <CardDescription>Detailed activity history</CardDescription>
                </CardHeader>
                <CardContent>
                  <ActivityList student={student} format={dateTime} />
                </CardContent>
              </Card>
            </SectionBoundary>
          </TabsContent>
        </Tabs>
      </main>
    </div>
  );
}

function Figure({
  title,
  value,
  caption,
  children,
}: {
  title: string;
  value: string | number;
  caption?: string;
  children?: React.ReactNode;
}) {
  return (
    <Card className="gap-2">
      <CardHeader>
        <CardTitle className="text-sm font-medium">{title}</CardTitle>
      </CardHeader>
      <CardContent>
        <div className="text-2xl font-bold" data-testid={`figure-${title}`}>
          {value}
        </div>
        {caption && <p className="text-xs text-muted-foreground">{caption}</p>}
        {children}
      </CardContent>
    </Card>
  );
}

function ActivityList({
  student,
  limit,
  format,
}: {
  student: LinkedStudent;
  limit?: number;
  format: (iso: string) => string;
}) {
  const activities = limit ? student.recentActivities.slice(0, limit) : student.recentActivities;
  if (activities.length === 0) {
    return <p className="text-sm text-muted-foreground">No activities yet.</p>;
  }
  return (
    <ul className="space-y-3">
      {activities.map((a) => (
        <li key={a.id} className="flex items-start justify-between gap-3 text-sm">
          <div>
            <p>{a.description}</p>
            {a.courseName && <p className="text-muted-foreground">{a.courseName}</p>}
          </div>
          <span className="shrink-0 text-xs text-muted-foreground">{format(a.timestamp)}</span>
        </li>
      ))}
    </ul>
  );
}
