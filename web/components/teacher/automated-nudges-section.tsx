import { AlertTriangle, CheckCircle2, Clock, Send, TrendingDown } from 'lucide-react';
import { useState } from 'react';
import { Badge } from '@/components/ui/badge';
import { Button } from '@/components/ui/button';
import { Card, CardContent, CardDescription, CardHeader, CardTitle } from '@/components/ui/card';
import { Dialog, DialogContent, DialogDescription, DialogTitle } from '@/components/ui/dialog';
import { DialogActions } from '@/components/ui/dialog-actions';
import { FormField } from '@/components/ui/form-field';
import { SelectField } from '@/components/ui/select-field';
import { Skeleton } from '@/components/ui/skeleton';
import { Textarea } from '@/components/ui/textarea';
import {
  type StrugglingStudent,
  useNudgeTemplates,
  useSendNudge,
  useStrugglingStudents,
} from '@/hooks/useTeacherInsights';

/** Badge text, look and icon of a priority; anything unknown reads as low. */
export function priorityDisplay(priority: string) {
  if (priority === 'high')
    return { text: 'Visoka prioriteta', variant: 'destructive' as const, Icon: AlertTriangle };
  if (priority === 'medium')
    return { text: 'Srednja prioriteta', variant: 'default' as const, Icon: Clock };
  return { text: 'Nizka prioriteta', variant: 'secondary' as const, Icon: CheckCircle2 };
}

function PriorityBadge({ priority }: { priority: string }) {
  const { text, variant, Icon } = priorityDisplay(priority);
  return (
    <Badge variant={variant}>
      <Icon aria-hidden="true" />
      {text}
    </Badge>
  );
}

function StudentCard({ student, onNudge }: { student: StrugglingStudent; onNudge: () => void }) {
  return (
    <li
      className="space-y-2 rounded-lg border border-l-4 border-l-red-500 p-4"
      data-testid="struggling-student"
    >
      <div className="flex flex-wrap items-center gap-2">
        <span className="font-semibold">{student.name}</span>
        <PriorityBadge priority={student.priority} />
      </div>
      <p className="flex items-start gap-1.5 text-sm">
        <TrendingDown aria-hidden="true" className="mt-0.5 size-4 shrink-0 text-red-500" />
        <span>
          <span className="font-medium">{student.course}</span>
          {student.course && ': '}
          {student.issue}
        </span>
      </p>
      <p className="text-sm text-muted-foreground">Zadnja aktivnost: {student.lastActivity}</p>
      <p className="text-sm">Predlog: {student.suggestedAction}</p>
      <Button size="sm" onClick={onNudge}>
        <Send aria-hidden="true" />
        Pošlji Nudge
      </Button>
    </li>
  );
}

/** Students the server reports as struggling, and a short personal message to one of them. */
export function AutomatedNudgesSection() {
  const students = useStrugglingStudents();
  const templates = useNudgeTemplates();
  const sendNudge = useSendNudge();
  const [target, setTarget] = useState<StrugglingStudent | null>(null);
  // The student the form was last filled for: text typed for one student never goes to another.
  const [formFor, setFormFor] = useState<string | null>(null);
  const [templateId, setTemplateId] = useState('');
  const [message, setMessage] = useState('');

  const open = (student: StrugglingStudent) => {
    if (student.id !== formFor) {
      setTemplateId('');
      setMessage('');
      setFormFor(student.id);
    }
    sendNudge.reset();
    setTarget(student);
  };

  const chooseTemplate = (id: string) => {
    setTemplateId(id);
    const chosen = templates.data?.find((t) => t.id === id);
    if (chosen) setMessage(chosen.message);
  };

  const submit = async () => {
    if (!target || !message.trim()) return;
    try {
      await sendNudge.mutateAsync({ studentId: target.id, message, type: templateId });
      setTarget(null);
      setFormFor(null);
      setTemplateId('');
      setMessage('');
    } catch {
      // The dialog stays open with its contents and shows the failure.
    }
  };

  const list = students.data ?? [];
  return (
    <Card>
      <CardHeader>
        <CardTitle>Avtomatizirani Nudges</CardTitle>
        <CardDescription>
          AI predlogi za personalizirane povratne informacije učencem, ki zaostajajo
        </CardDescription>
      </CardHeader>
      <CardContent>
        {students.isPending ? (
          <div className="space-y-3" aria-label="Nalaganje..." aria-busy="true">
            {[0, 1, 2].map((i) => (
              <Skeleton key={i} className="h-24 w-full" />
            ))}
          </div>
        ) : students.isError ? (
          <div role="alert" className="space-y-2 text-sm text-red-600">
            <p>Seznama učencev, ki zaostajajo, ni bilo mogoče naložiti.</p>
            <Button size="sm" variant="outline" onClick={() => void students.refetch()}>
              Poskusi znova
            </Button>
          </div>
        ) : list.length === 0 ? (
          <p className="flex items-center gap-2 text-sm text-muted-foreground">
            <CheckCircle2 aria-hidden="true" className="size-4 text-green-600" />
            Vsi učenci dobro napredujejo! Ni potrebe po nudges.
          </p>
        ) : (
          <ul className="space-y-3">
            {list.map((student) => (
              <StudentCard key={student.id} student={student} onNudge={() => open(student)} />
            ))}
          </ul>
        )}
      </CardContent>
      <Dialog open={target !== null} onOpenChange={(isOpen) => !isOpen && setTarget(null)}>
        <DialogContent>
          <DialogTitle>Pošlji Nudge - {target?.name}</DialogTitle>
          <DialogDescription className="sr-only">
            Osebno sporočilo učencu, ki ga vidi med obvestili
          </DialogDescription>
          <div className="space-y-4">
            <SelectField
              id="nudge-template"
              label="Izberi predlogo"
              value={templateId}
              onChange={chooseTemplate}
              options={(templates.data ?? []).map((t) => ({ value: t.id, label: t.title }))}
              placeholder="Izberi predlogo za nudge"
            />
            {templates.isError && (
              <p className="text-xs text-muted-foreground">
                Predloge niso na voljo; sporočilo lahko napišete sami.
              </p>
            )}
            <FormField id="nudge-message" label="Sporočilo">
              <Textarea
                rows={6}
                placeholder="Vnesite personalizirano sporočilo..."
                value={message}
                onChange={(event) => setMessage(event.target.value)}
              />
            </FormField>
          </div>
          <DialogActions
            cancelText="Prekliči"
            submitText="Pošlji Nudge"
            pendingText="Pošiljanje..."
            pending={sendNudge.isPending}
            disabled={!message.trim()}
            onSubmit={() => void submit()}
            error={
              sendNudge.error && `Sporočila ni bilo mogoče poslati: ${sendNudge.error.message}`
            }
          />
        </DialogContent>
      </Dialog>
    </Card>
  );
}
