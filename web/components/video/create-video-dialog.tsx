import { useState } from 'react';
import { Checkbox } from '@/components/ui/checkbox';
import { Dialog, DialogContent, DialogHeader, DialogTitle } from '@/components/ui/dialog';
import { DialogActions } from '@/components/ui/dialog-actions';
import { FormField } from '@/components/ui/form-field';
import { SelectField } from '@/components/ui/select-field';
import { Input } from '@/components/ui/input';
import { Label } from '@/components/ui/label';
import { Textarea } from '@/components/ui/textarea';
import { useCourses, useCreateVideo, type VideoDraft } from '@/hooks';

const emptyForm: VideoDraft = {
  title: '',
  type: 'video',
  courseId: '',
  url: '',
  content: '',
  isLive: false,
};

/** A teacher publishes a recording, or schedules a live session (which gets its own meeting room). */
export function CreateVideoDialog({
  open,
  onOpenChange,
}: {
  open: boolean;
  onOpenChange: (open: boolean) => void;
}) {
  const courses = useCourses();
  const create = useCreateVideo();
  const [form, setForm] = useState<VideoDraft>(emptyForm);

  const submit = () =>
    create.mutate(form, {
      onSuccess: () => {
        setForm(emptyForm);
        onOpenChange(false);
      },
    });

  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <DialogContent>
        <DialogHeader>
          <DialogTitle>Create Video Content</DialogTitle>
        </DialogHeader>
        <div className="space-y-4">
          <FormField id="video-title" label="Title">
            <Input
              placeholder="Video title"
              value={form.title}
              onChange={(e) => setForm({ ...form, title: e.target.value })}
            />
          </FormField>
          <SelectField
            id="video-course"
            label="Course (Optional)"
            placeholder="Select course"
            value={form.courseId}
            onChange={(courseId) => setForm({ ...form, courseId })}
            options={(courses.data ?? []).map((course) => ({
              value: course.id,
              label: course.title,
            }))}
            error={courses.isError ? 'Failed to fetch courses' : undefined}
          />
          <div className="flex items-center gap-2">
            <Checkbox
              id="video-live"
              checked={form.isLive}
              onCheckedChange={(checked) => setForm({ ...form, isLive: checked === true })}
            />
            <Label htmlFor="video-live">Live session (opens a meeting room)</Label>
          </div>
          <FormField id="video-url" label="Video URL">
            <Input
              placeholder="https://..."
              value={form.url}
              onChange={(e) => setForm({ ...form, url: e.target.value })}
            />
          </FormField>
          <FormField id="video-description" label="Description">
            <Textarea
              placeholder="Video description"
              value={form.content}
              onChange={(e) => setForm({ ...form, content: e.target.value })}
            />
          </FormField>
        </div>
        <DialogActions
          submitText="Create Video"
          pendingText="Creating..."
          pending={create.isPending}
          onSubmit={submit}
          error={create.error?.message}
        />
      </DialogContent>
    </Dialog>
  );
}
