import { MailOpen } from 'lucide-react';
import { type FormEvent, useState } from 'react';
import { SectionError } from '@/components/student/progress/section-error';
import { Button } from '@/components/ui/button';
import { Card, CardContent, CardDescription, CardHeader, CardTitle } from '@/components/ui/card';
import { FormField } from '@/components/ui/form-field';
import { Input } from '@/components/ui/input';
import { Skeleton } from '@/components/ui/skeleton';
import { useAnswerInvitation, useJoinCourseWithCode, useMyCourseInvitations } from '@/hooks';

/** The student's way into courses: invitations from teachers to accept or decline, and a join code. */
export function CourseInvitations() {
  return (
    <div className="grid gap-4 md:grid-cols-2">
      <PendingInvitations />
      <JoinWithCode />
    </div>
  );
}

function PendingInvitations() {
  const invitations = useMyCourseInvitations();
  const answer = useAnswerInvitation();
  const [failure, setFailure] = useState('');

  const reply = (id: string, accept: boolean) => {
    setFailure('');
    answer.mutate({ id, accept }, { onError: (error) => setFailure(error.message) });
  };

  return (
    <Card>
      <CardHeader>
        <CardTitle>Povabila v tečaje</CardTitle>
        <CardDescription>V tečaj ste vpisani šele, ko povabilo sprejmete.</CardDescription>
      </CardHeader>
      <CardContent className="space-y-3">
        {invitations.isLoading ? (
          <Skeleton className="h-12" data-testid="invitations-loading" />
        ) : invitations.isError ? (
          <SectionError
            message="Povabil ni bilo mogoče naložiti."
            onRetry={() => void invitations.refetch()}
          />
        ) : (invitations.data ?? []).length === 0 ? (
          <p className="flex items-center gap-2 text-sm text-muted-foreground">
            <MailOpen aria-hidden="true" className="size-4" />
            Nimate odprtih povabil.
          </p>
        ) : (
          <ul className="space-y-3" aria-label="Povabila v tečaje">
            {(invitations.data ?? []).map((invitation) => (
              <li
                key={invitation.id}
                className="flex flex-wrap items-center justify-between gap-2 rounded-md border p-3"
              >
                <div className="min-w-0">
                  <p className="font-medium">{invitation.course?.title}</p>
                  {invitation.invitedByName && (
                    <p className="text-sm text-muted-foreground">
                      Povabil(a): {invitation.invitedByName}
                    </p>
                  )}
                </div>
                <div className="flex gap-2">
                  <Button
                    size="sm"
                    disabled={answer.isPending}
                    onClick={() => reply(invitation.id, true)}
                  >
                    Sprejmi
                  </Button>
                  <Button
                    size="sm"
                    variant="outline"
                    disabled={answer.isPending}
                    onClick={() => reply(invitation.id, false)}
                  >
                    Zavrni
                  </Button>
                </div>
              </li>
            ))}
          </ul>
        )}
        {failure && (
          <p role="alert" className="text-sm text-destructive">
            {failure}
          </p>
        )}
      </CardContent>
    </Card>
  );
}

function JoinWithCode() {
  const join = useJoinCourseWithCode();
  const [code, setCode] = useState('');
  const [message, setMessage] = useState({ text: '', failed: false });

  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (!code.trim()) return;
    setMessage({ text: '', failed: false });
    join.mutate(code.trim(), {
      onSuccess: (joined) => {
        setCode('');
        setMessage({ text: `Vpisani ste v tečaj "${joined.course.title}".`, failed: false });
      },
      onError: (error) => setMessage({ text: error.message, failed: true }),
    });
  };

  return (
    <Card>
      <CardHeader>
        <CardTitle>Vpis s kodo</CardTitle>
        <CardDescription>Vpišite kodo tečaja, ki vam jo je dal učitelj.</CardDescription>
      </CardHeader>
      <CardContent>
        <form onSubmit={submit} className="flex flex-wrap items-end gap-2">
          <FormField id="course-join-code" label="Koda tečaja" className="min-w-40 flex-1">
            <Input
              value={code}
              autoComplete="off"
              maxLength={64}
              placeholder="npr. K7M2Q9XP"
              onChange={(event) => setCode(event.target.value)}
            />
          </FormField>
          <Button type="submit" disabled={join.isPending || !code.trim()}>
            Pridruži se
          </Button>
        </form>
        {message.text && (
          <p
            role={message.failed ? 'alert' : 'status'}
            className={
              message.failed
                ? 'mt-2 text-sm text-destructive'
                : 'mt-2 text-sm text-green-700 dark:text-green-400'
            }
          >
            {message.text}
          </p>
        )}
      </CardContent>
    </Card>
  );
}
