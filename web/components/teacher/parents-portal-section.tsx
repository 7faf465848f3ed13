import { ExternalLink, UserPlus } from 'lucide-react';
import { useEffect, useState } from 'react';
import { SectionHeading } from '@/components/student/dashboard/sections/section-heading';
import { EmptyNote, InsightPanel } from '@/components/teacher/insight-panel';
import { Badge } from '@/components/ui/badge';
import { Button } from '@/components/ui/button';
import {
  Dialog,
  DialogContent,
  DialogDescription,
  DialogHeader,
  DialogTitle,
} from '@/components/ui/dialog';
import { FormField } from '@/components/ui/form-field';
import { SelectField } from '@/components/ui/select-field';
import { Input } from '@/components/ui/input';
import { Spinner } from '@/components/ui/spinner';
import { type ObserverLinkRecord, useObserverLinks, useStudents } from '@/hooks';
import { publicEnv } from '@/lib/public-env';

/** The address a listed link opens: the public base, the observer page, student id, then token. */
export function observerLinkAddress(link: Pick<ObserverLinkRecord, 'studentId' | 'token'>) {
  const query = new URLSearchParams({ studentId: link.studentId, token: link.token });
  return `${publicEnv.baseUrl}/parent/observer?${query.toString()}`;
}

const VIEWABLE = [
  'Student grades and progress',
  'Assignment submissions',
  'Attendance records',
  'Teacher feedback',
];
const RESTRICTED = [
  'Cannot modify grades',
  'Cannot submit assignments',
  'Cannot communicate with teachers',
  'Read-only access only',
];

function InviteDialog({
  open,
  onOpenChange,
}: {
  open: boolean;
  onOpenChange: (o: boolean) => void;
}) {
  const students = useStudents();
  const { create } = useObserverLinks();
  const [studentId, setStudentId] = useState('');
  const [email, setEmail] = useState('');

  useEffect(() => {
    if (students.isError) console.error('Failed to fetch students for ParentsPortalSection');
  }, [students.isError]);

  const send = async () => {
    if (!studentId) {
      window.alert('Please select a student first');
      return;
    }
    try {
      const answer = await create.mutateAsync(studentId);
      if (answer.link) window.alert(`Observer link created: ${answer.link}`);
      setStudentId('');
      setEmail('');
    } catch (error) {
      console.error(error);
      window.alert('Napaka pri pošiljanju vabila');
    }
  };

  const options = (students.data ?? []).map((s) => {
    const grade = (s as { grade?: string | null }).grade;
    const name = s.name ?? s.email;
    return { value: s.id, label: grade ? `${name} - Grade ${grade}` : name };
  });

  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <DialogContent>
        <DialogHeader>
          <DialogTitle>Invite Parent</DialogTitle>
          <DialogDescription>
            Send an invitation to a parent to access their child&apos;s progress
          </DialogDescription>
        </DialogHeader>
        <div className="space-y-4">
          <SelectField
            id="observer-student"
            label="Select Student"
            value={studentId}
            onChange={setStudentId}
            options={options}
            placeholder={students.isLoading ? 'Loading students...' : 'Choose a student'}
          />
          {students.isError && (
            <p className="text-sm text-destructive">The student list could not be loaded.</p>
          )}
          <FormField id="observer-parent-email" label="Parent Email">
            <Input
              type="email"
              placeholder="parent@example.com"
              value={email}
              onChange={(event) => setEmail(event.target.value)}
            />
          </FormField>
          <Button onClick={() => void send()} disabled={create.isPending} className="w-full">
            {create.isPending && <Spinner />}
            Send Invitation
          </Button>
        </div>
      </DialogContent>
    </Dialog>
  );
}

function ActiveLinks() {
  const links = useObserverLinks();
  const { revoke } = links;

  useEffect(() => {
    if (links.isError) console.error('Failed to fetch observer links');
  }, [links.isError]);

  if (links.isLoading) return <Spinner />;
  if (links.isError) {
    return <p className="text-sm text-destructive">The active links could not be loaded.</p>;
  }
  if (!links.data?.length) return <EmptyNote>No parent has access at the moment.</EmptyNote>;
  return (
    <ul className="space-y-3">
      {links.data.map((link) => (
        <li
          key={link.id}
          className="flex flex-col gap-2 rounded-md border p-3 sm:flex-row sm:items-center sm:justify-between"
        >
          <div className="min-w-0">
            <p className="font-medium">{link.studentName ?? link.studentId}</p>
            <p className="text-sm text-muted-foreground">
              Link expires: {new Date(link.expiresAt).toLocaleString()}
            </p>
          </div>
          <div className="flex flex-wrap items-center gap-2">
            <Badge>Active</Badge>
            <a
              href={observerLinkAddress(link)}
              target="_blank"
              rel="noopener noreferrer"
              className="inline-flex items-center gap-1 text-sm text-primary underline"
            >
              <ExternalLink className="size-4" />
              Open Link
            </a>
            <Button
              variant="outline"
              size="sm"
              disabled={revoke.isPending}
              onClick={() =>
                revoke.mutate(link.id, {
                  onError: () => window.alert('The link could not be revoked.'),
                })
              }
            >
              Revoke
            </Button>
          </div>
        </li>
      ))}
    </ul>
  );
}

/** The teacher's observer links: hand one out for a student, see and revoke the active ones. */
export function ParentsPortalSection() {
  const [inviting, setInviting] = useState(false);
  return (
    <div className="space-y-6">
      <div className="flex flex-col gap-3 sm:flex-row sm:items-center sm:justify-between">
        <SectionHeading
          title="Parents Portal"
          line="Manage parent access to student progress and activities"
        />
        <Button onClick={() => setInviting(true)}>
          <UserPlus className="size-4" />
          Invite Parent
        </Button>
      </div>
      <InviteDialog open={inviting} onOpenChange={setInviting} />
      <InsightPanel
        title="Active Parent Access"
        line="Parents with active access to student information"
      >
        <ActiveLinks />
      </InsightPanel>
      <InsightPanel title="Pending Invitations" line="Invitations waiting for parent acceptance">
        <EmptyNote>No pending invitations.</EmptyNote>
      </InsightPanel>
      <InsightPanel title="Access Permissions" line="What parents can view in the portal">
        <div className="grid gap-4 sm:grid-cols-2">
          <div>
            <h4 className="mb-2 font-medium">Viewable Information</h4>
            <ul className="space-y-1 text-sm text-muted-foreground">
              {VIEWABLE.map((item) => (
                <li key={item}>• {item}</li>
              ))}
            </ul>
          </div>
          <div>
            <h4 className="mb-2 font-medium">Restricted Actions</h4>
            <ul className="space-y-1 text-sm text-muted-foreground">
              {RESTRICTED.map((item) => (
                <li key={item}>• {item}</li>
              ))}
            </ul>
          </div>
        </div>
      </InsightPanel>
    </div>
  );
}
