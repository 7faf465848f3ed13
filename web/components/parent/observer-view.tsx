import { Eye } from 'lucide-react';
import { Badge } from '@/components/ui/badge';
import { Card, CardContent, CardDescription, CardHeader, CardTitle } from '@/components/ui/card';
import { Progress } from '@/components/ui/progress';
import { Spinner } from '@/components/ui/spinner';
import { useObservedStudent } from '@/hooks/useObserverLinks';

function Figure({ label, value, children }: { label: string; value: string; children?: string }) {
  return (
    <Card>
      <CardHeader className="pb-2">
        <CardDescription>{label}</CardDescription>
        <CardTitle className="text-2xl">{value}</CardTitle>
      </CardHeader>
      {children && <CardContent className="text-xs text-muted-foreground">{children}</CardContent>}
    </Card>
  );
}

/** What an observer link opens: one student's progress, read-only, for a visitor without an account. */
export function ObserverView({ studentId, token }: { studentId: string; token: string }) {
  const student = useObservedStudent(studentId, token);

  if (!studentId || !token || student.isError) {
    return (
      <main className="flex min-h-screen flex-col items-center justify-center gap-3 p-6 text-center">
        <h1 className="text-2xl font-bold">Observer link not valid</h1>
        <p className="text-muted-foreground">
          This observer link is invalid or has expired. Ask the person who shared it for a new one.
        </p>
      </main>
    );
  }
  if (student.isPending) {
    return (
      <div role="status" className="flex min-h-screen items-center justify-center">
        <Spinner className="size-12 text-primary" />
        <span className="sr-only">Loading...</span>
      </div>
    );
  }
  const s = student.data;
  return (
    <main className="mx-auto max-w-4xl space-y-6 p-4 sm:p-6">
      <header className="space-y-1">
        <Badge variant="secondary" className="gap-1">
          <Eye className="size-3" />
          Read-only observer view
        </Badge>
        <h1 className="text-3xl font-bold">{s.name}</h1>
        <p className="text-muted-foreground">
          Progress shared through a time-limited observer link
        </p>
      </header>
      <div className="grid grid-cols-2 gap-4 lg:grid-cols-4">
        <Figure label="Overall Progress" value={`${s.progress.overall}%`} />
        <Figure label="Courses" value={String(s.progress.courses)}>
          Active courses
        </Figure>
        <Figure label="Assignments Done" value={String(s.progress.assignments)}>
          This week
        </Figure>
        <Figure label="Quiz Average" value={`${s.progress.quizzes}%`}>
          Last 30 days
        </Figure>
      </div>
      <Progress value={s.progress.overall} aria-label="Overall progress" />
      <Card>
        <CardHeader>
          <CardTitle>Upcoming Assignments</CardTitle>
        </CardHeader>
        <CardContent className="space-y-2">
          {s.upcomingAssignments.length === 0 && (
            <p className="text-sm text-muted-foreground">No upcoming assignments.</p>
          )}
          {s.upcomingAssignments.map((a) => (
            <div key={a.id} className="flex items-center justify-between gap-2 text-sm">
              <span>
                {a.title} <span className="text-muted-foreground">· {a.courseName}</span>
              </span>
              <Badge variant={a.status === 'completed' ? 'default' : 'secondary'}>{a.status}</Badge>
            </div>
          ))}
        </CardContent>
      </Card>
      <Card>
        <CardHeader>
          <CardTitle>Recent Activities</CardTitle>
        </CardHeader>
        <CardContent className="space-y-2">
          {s.recentActivities.length === 0 && (
            <p className="text-sm text-muted-foreground">No activity yet.</p>
          )}
          {s.recentActivities.map((a) => (
            <div key={a.id} className="text-sm">
              <p>{a.description}</p>
              <p className="text-xs text-muted-foreground">
                {a.courseName ? `${a.courseName} · ` : ''}
                {new Date(a.timestamp).toLocaleString()}
              </p>
            </div>
          ))}
        </CardContent>
      </Card>
    </main>
  );
}
