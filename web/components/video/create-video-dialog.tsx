import { useState } from 'react';
import { Button } from '@/components/ui/button';
import { Checkbox } from '@/components/ui/checkbox';
import {
  Dialog,
  DialogContent,
  DialogFooter,
  DialogHeader,
  DialogTitle,
} from '@/components/ui/dialog';
import { Input } from '@/components/ui/input';
import { Label } from '@/components/ui/label';
import {
  Select,
  SelectContent,
  SelectItem,
  SelectTrigger,
  SelectValue,
} from '@/components/ui/select';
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
          <div className="space-y-2">
            <Label htmlFor="video-title">Title</Label>
            <Input
              id="video-title"
              placeholder="Video title"
              value={form.title}
              onChange={(e) => setForm({ ...form, title: e.target.value })}
            />
          </div>
          <div className="space-y-2">
            <Label htmlFor="video-course">Course (Optional)</Label>
            <Select
              value={form.courseId}
              onValueChange={(courseId) => setForm({ ...form, courseId })}
            >
              <SelectTrigger id="video-course" className="w-full">
                <SelectValue placeholder="Select course" />
              </SelectTrigger>
              <SelectContent>
                {(courses.data ?? []).map((course) => (
                  <SelectItem key={course.id} value={course.id}>
                    {course.title}
                  </SelectItem>
                ))}
              </SelectContent>
            </Select>
            {courses.isError ? (
              <p className="text-sm text-destructive">Failed to fetch courses</p>
            ) : null}
          </div>
          <div className="flex items-center gap-2">
            <Checkbox
              id="video-live"
              checked={form.isLive}
              onCheckedChange={(checked) => setForm({ ...form, isLive: checked === true })}
            />
            <Label htmlFor="video-live">Live session (opens a meeting room)</Label>
          </div>
          <div className="space-y-2">
            <Label htmlFor="video-url">Video URL</Label>
            <Input
              id="video-url"
              placeholder="https://..."
              value={form.url}
              onChange={(e) => setForm({ ...form, url: e.target.value })}
            />
          </div>
          <div className="space-y-2">
            <Label htmlFor="video-description">Description</Label>
            <Textarea
              id="video-description"
              placeholder="Video description"
              value={form.content}
              onChange={(e) => setForm({ ...form, content: e.target.value })}
            />
          </div>
          {create.isError ? (
            <p role="alert" className="text-sm text-destructive">
              {create.error.message}
            </p>
          ) : null}
        </div>
        <DialogFooter>
          <Button disabled={create.isPending} onClick={submit}>
            {create.isPending ? 'Creating...' : 'Create Video'}
          </Button>
          <Button variant="outline" onClick={() => onOpenChange(false)}>
            Cancel
          </Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}
