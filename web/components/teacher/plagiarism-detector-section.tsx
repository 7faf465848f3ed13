import { CheckCircle2, FileText, Settings, Upload, XCircle } from 'lucide-react';
import { useState } from 'react';
import { SectionHeading } from '@/components/student/dashboard/sections/section-heading';
import { EmptyNote, InsightPanel } from '@/components/teacher/insight-panel';
import { Button } from '@/components/ui/button';
import { Dialog, DialogContent, DialogDescription, DialogTitle } from '@/components/ui/dialog';
import { DialogActions } from '@/components/ui/dialog-actions';
import { FormField } from '@/components/ui/form-field';
import { SwitchField } from '@/components/ui/switch-field';
import { Input } from '@/components/ui/input';
import { Label } from '@/components/ui/label';
import { Progress } from '@/components/ui/progress';
import { Slider } from '@/components/ui/slider';
import { Textarea } from '@/components/ui/textarea';
import { usePlagiarismSettings } from '@/hooks';

export interface PlagiarismForm {
  sensitivity: number;
  checkAcademic: boolean;
  checkWeb: boolean;
  checkSubmissions: boolean;
  autoFlagThreshold: number;
}

export const PLAGIARISM_DEFAULTS: PlagiarismForm = {
  sensitivity: 75,
  checkAcademic: true,
  checkWeb: true,
  checkSubmissions: true,
  autoFlagThreshold: 60,
};

/** The stored record, field by field falling back to the defaults. */
export function settingsFrom(record: Record<string, unknown> | undefined): PlagiarismForm {
  const number = (key: keyof PlagiarismForm) =>
    typeof record?.[key] === 'number'
      ? (record[key] as number)
      : (PLAGIARISM_DEFAULTS[key] as number);
  const flag = (key: keyof PlagiarismForm) =>
    typeof record?.[key] === 'boolean'
      ? (record[key] as boolean)
      : (PLAGIARISM_DEFAULTS[key] as boolean);
  return {
    sensitivity: number('sensitivity'),
    checkAcademic: flag('checkAcademic'),
    checkWeb: flag('checkWeb'),
    checkSubmissions: flag('checkSubmissions'),
    autoFlagThreshold: number('autoFlagThreshold'),
  };
}

const SOURCES = [
  ['checkAcademic', 'Academic databases'],
  ['checkWeb', 'Web content'],
  ['checkSubmissions', 'Student submissions'],
] as const;

const sensitivityLevel = (value: number) => (value >= 70 ? 'High' : value >= 40 ? 'Medium' : 'Low');

/** The settings overlay: "Loading..." until the stored settings are known, then the form. */
function SettingsDialog({ onClose }: { onClose: () => void }) {
  const settings = usePlagiarismSettings();
  return (
    <Dialog open onOpenChange={(open) => !open && onClose()}>
      <DialogContent>
        <DialogTitle>Plagiarism Detector Settings</DialogTitle>
        <DialogDescription>Adjust sensitivity and detection sources</DialogDescription>
        {settings.isPending ? (
          <p className="text-sm text-muted-foreground">Loading...</p>
        ) : (
          <SettingsForm initial={settingsFrom(settings.data)} onClose={onClose} />
        )}
      </DialogContent>
    </Dialog>
  );
}

function SettingsForm(props: { onClose: () => void; initial: PlagiarismForm }) {
  const { save } = usePlagiarismSettings();
  const [form, setForm] = useState(props.initial);
  const set = <K extends keyof PlagiarismForm>(key: K, value: PlagiarismForm[K]) =>
    setForm((current) => ({ ...current, [key]: value }));
  const submit = async () => {
    try {
      await save.mutateAsync({ ...form });
      props.onClose();
    } catch {
      // The dialog stays open with the teacher's values and says why.
    }
  };
  return (
    <>
      <div className="space-y-5">
        <div className="space-y-2">
          <div className="flex items-center justify-between">
            <Label id="sensitivity-label">Sensitivity</Label>
            <span className="text-sm font-medium">{form.sensitivity}%</span>
          </div>
          <Slider
            aria-labelledby="sensitivity-label"
            min={0}
            max={100}
            step={1}
            value={[form.sensitivity]}
            onValueChange={([value]) => set('sensitivity', value ?? 0)}
          />
        </div>
        <fieldset className="space-y-2">
          <legend className="text-sm font-medium">Databases to check</legend>
          {SOURCES.map(([key, label]) => (
            <SwitchField
              key={key}
              id={`source-${key}`}
              label={label}
              checked={form[key]}
              onChange={(checked) => set(key, checked)}
              className="gap-2"
            />
          ))}
        </fieldset>
        <FormField
          id="auto-flag-threshold"
          label="Auto-flag threshold (originality %)"
          hint="Submissions below this originality percentage will be auto-flagged."
        >
          <Input
            type="number"
            min={0}
            max={100}
            value={form.autoFlagThreshold}
            onChange={(event) => set('autoFlagThreshold', Number(event.target.value) || 0)}
          />
        </FormField>
      </div>
      <DialogActions
        submitText="Save"
        pendingText="Saving..."
        pending={save.isPending}
        onSubmit={() => void submit()}
        error={save.error?.message}
      />
    </>
  );
}

const NOT_AVAILABLE =
  'Plagiarism checking is not available yet: no originality check runs on this server.';

/** "Check for Plagiarism", and once pressed the plain answer that no check runs. */
function CheckAction(props: { disabled: boolean; answered: boolean; onCheck: () => void }) {
  return (
    <>
      <Button disabled={props.disabled} onClick={props.onCheck}>
        Check for Plagiarism
      </Button>
      {props.answered && (
        <p role="status" className="text-sm text-muted-foreground">
          {NOT_AVAILABLE}
        </p>
      )}
    </>
  );
}

/** The teacher's plagiarism settings; the checks themselves say plainly that they do not run. */
export function PlagiarismDetectorSection() {
  const settings = usePlagiarismSettings();
  const [open, setOpen] = useState(false);
  const [file, setFile] = useState<File | null>(null);
  const [text, setText] = useState('');
  const [notice, setNotice] = useState<'file' | 'text' | null>(null);
  const saved = settingsFrom(settings.data);
  const sources = SOURCES.filter(([key]) => saved[key]);

  return (
    <div className="space-y-6">
      <div className="flex flex-wrap items-start justify-between gap-3">
        <SectionHeading
          title="Plagiarism Detector"
          line="AI-powered originality checking for student submissions"
        />
        <Button variant="outline" onClick={() => setOpen(true)}>
          <Settings aria-hidden="true" />
          Settings
        </Button>
      </div>
      <div className="grid gap-4 lg:grid-cols-2">
        <InsightPanel
          title="Check Document"
          line="Upload a student submission to check for plagiarism"
        >
          <Label htmlFor="plagiarism-file" className="flex items-center gap-2">
            <Upload aria-hidden="true" className="size-4" />
            Select File
          </Label>
          <Input
            id="plagiarism-file"
            type="file"
            accept=".pdf,.doc,.docx,.txt"
            onChange={(event) => setFile(event.target.files?.[0] ?? null)}
          />
          {file && <p className="text-sm">Selected: {file.name}</p>}
          <CheckAction
            disabled={!file}
            answered={notice === 'file'}
            onCheck={() => setNotice('file')}
          />
        </InsightPanel>
        <InsightPanel title="Check Text" line="Paste text directly to check for plagiarism">
          <Label htmlFor="plagiarism-text">Text to Check</Label>
          <Textarea
            id="plagiarism-text"
            rows={6}
            placeholder="Paste your text here..."
            value={text}
            onChange={(event) => setText(event.target.value)}
          />
          <CheckAction
            disabled={!text.trim()}
            answered={notice === 'text'}
            onCheck={() => setNotice('text')}
          />
        </InsightPanel>
        <InsightPanel
          title="Recent Plagiarism Checks"
          line="History of plagiarism checks performed on student submissions"
        >
          <EmptyNote>No checks have been run: checking is not available yet.</EmptyNote>
        </InsightPanel>
        <InsightPanel title="Detection Settings" line="Configure plagiarism detection parameters">
          {settings.isPending ? (
            <EmptyNote>Loading...</EmptyNote>
          ) : (
            <div className="space-y-4 text-sm" data-testid="detection-settings">
              {settings.isError && (
                <p role="alert" className="text-red-600">
                  The saved settings could not be loaded; the defaults are shown.
                </p>
              )}
              <div className="space-y-1.5">
                <p className="font-medium">Sensitivity Level</p>
                <Progress value={saved.sensitivity} aria-label="Sensitivity Level" />
                <p className="text-muted-foreground">
                  {sensitivityLevel(saved.sensitivity)} ({saved.sensitivity}%)
                </p>
              </div>
              <div className="space-y-1">
                <p className="font-medium">Databases Checked</p>
                {SOURCES.map(([key, label]) => (
                  <p key={key} className="flex items-center gap-1.5">
                    {saved[key] ? (
                      <CheckCircle2 aria-label="on" className="size-4 text-green-600" />
                    ) : (
                      <XCircle aria-label="off" className="size-4 text-muted-foreground" />
                    )}
                    {label}
                  </p>
                ))}
                {sources.length === 0 && <p className="text-muted-foreground">No source chosen</p>}
              </div>
              <div className="space-y-1">
                <p className="font-medium">Auto-flagging Threshold</p>
                <p className="flex items-center gap-1.5">
                  <FileText aria-hidden="true" className="size-4" />
                  Below {saved.autoFlagThreshold}% originality
                </p>
                <p className="text-muted-foreground">Automatic review required</p>
              </div>
            </div>
          )}
        </InsightPanel>
      </div>
      {open && <SettingsDialog onClose={() => setOpen(false)} />}
    </div>
  );
}
