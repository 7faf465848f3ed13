/**
 * Peer review: classmates' shared work with summary figures, a review dialog (rating, comments,
 * strengths, improvements, anonymity), and the student's own work with the reviews it received.
 * Reviews travel over the real-time channel; one counts as done only once the server stored it.
 */
import { useQueryClient } from '@tanstack/react-query';
import { format } from 'date-fns';
import { BookOpen, ClipboardList, FileText, PenLine, Presentation, Star } from 'lucide-react';
import { useState } from 'react';
import {
  lines,
  summary,
  visibleSubmissions,
  type SortOrder,
  type StatusFilter,
} from '@/components/community/peer-review-list';
import { Badge } from '@/components/ui/badge';
import { Button } from '@/components/ui/button';
import { Card, CardContent, CardDescription, CardHeader, CardTitle } from '@/components/ui/card';
import { Checkbox } from '@/components/ui/checkbox';
import {
  Dialog,
  DialogContent,
  DialogDescription,
  DialogHeader,
  DialogTitle,
} from '@/components/ui/dialog';
import { DialogActions } from '@/components/ui/dialog-actions';
import { FormField } from '@/components/ui/form-field';
import { SelectField } from '@/components/ui/select-field';
import { Input } from '@/components/ui/input';
import { Label } from '@/components/ui/label';
import { Spinner } from '@/components/ui/spinner';
import { Textarea } from '@/components/ui/textarea';
import {
  PEER_SUBMISSIONS_KEY,
  usePeerSubmissions,
  useShareWork,
  type Submission,
  type SubmissionType,
} from '@/hooks/usePeerReview';
import { useRealtime } from '@/hooks/useRealtime';
import { cn } from '@/lib/utils';

const TYPE_ICONS = {
  assignment: ClipboardList,
  project: Presentation,
  quiz: BookOpen,
  essay: FileText,
} as const;

const STATUS_STYLES = {
  pending: 'bg-yellow-100 text-yellow-900 dark:bg-yellow-900/40 dark:text-yellow-100',
  reviewing: 'bg-blue-100 text-blue-900 dark:bg-blue-900/40 dark:text-blue-100',
  completed: 'bg-green-100 text-green-900 dark:bg-green-900/40 dark:text-green-100',
} as const;

const shortDate = (iso: string) => format(new Date(iso), 'MMM d, yyyy');

interface ReviewForm {
  rating: number;
  comments: string;
  strengths: string;
  improvements: string;
  isAnonymous: boolean;
}

const EMPTY_FORM: ReviewForm = {
  rating: 0,
  comments: '',
  strengths: '',
  improvements: '',
  isAnonymous: false,
};

export interface PeerReviewProps {
  userId: string;
  className?: string;
}

const PEER_REVIEW_WATCH = ['peer-review'] as const;

export function PeerReview({ userId, className }: PeerReviewProps) {
  const queryClient = useQueryClient();
  const submissions = usePeerSubmissions();
  const [filter, setFilter] = useState<StatusFilter>('all');
  const [sort, setSort] = useState<SortOrder>('newest');
  const [selected, setSelected] = useState<Submission | null>(null);
  const [form, setForm] = useState<ReviewForm>(EMPTY_FORM);
  const [sending, setSending] = useState(false);
  const [sendError, setSendError] = useState('');
  const [sharing, setSharing] = useState(false);

  const reload = () => void queryClient.invalidateQueries({ queryKey: PEER_SUBMISSIONS_KEY });
  const channel = useRealtime(userId, { 'peer-review-submitted': reload }, PEER_REVIEW_WATCH);

  const submit = async () => {
    if (!selected) return;
    setSending(true);
    setSendError('');
    try {
      const answer = await channel.request<{ ok: boolean; error?: string }>('submit-peer-review', {
        submissionId: selected.id,
        rating: form.rating,
        comments: form.comments,
        strengths: lines(form.strengths),
        improvements: lines(form.improvements),
        isAnonymous: form.isAnonymous,
      });
      if (!answer?.ok) throw new Error(answer?.error || 'The review was not stored');
      setForm(EMPTY_FORM);
      setSelected(null);
      reload();
    } catch (error) {
      setSendError(
        error instanceof Error && error.message !== 'Not connected'
          ? `The review was not sent: ${error.message}`
          : 'The review was not sent: no connection to the server.',
      );
    } finally {
      setSending(false);
    }
  };

  const all = submissions.data ?? [];
  const figures = summary(all);
  const rows = visibleSubmissions(all, userId, filter, sort);
  const own = all.filter((s) => s.authorId === userId);

  return (
    <div className={cn('space-y-4', className)} data-testid="peer-review">
      <div className="flex flex-wrap items-center justify-between gap-2">
        <div className="flex items-center gap-2">
          <h3 className="text-lg font-semibold">Peer Review</h3>
          <Badge variant={channel.connected ? 'default' : 'secondary'}>
            {channel.connected ? 'Connected' : 'Disconnected'}
          </Badge>
        </div>
        <Button variant="outline" size="sm" onClick={() => setSharing(true)}>
          <PenLine aria-hidden="true" />
          Share Work
        </Button>
      </div>

      {submissions.isPending ? (
        <p className="flex items-center gap-2 text-sm text-muted-foreground">
          <Spinner /> Loading submissions...
        </p>
      ) : submissions.isError ? (
        <p role="alert" className="text-sm text-destructive">
          Submissions could not be loaded.{' '}
          <Button variant="link" className="h-auto p-0" onClick={() => void submissions.refetch()}>
            Try again
          </Button>
        </p>
      ) : (
        <>
          <div className="grid grid-cols-2 gap-3 md:grid-cols-4">
            {[
              ['Total Submissions', figures.total],
              ['Pending Review', figures.pending],
              ['Total Reviews', figures.reviews],
              ['Avg Rating', figures.averageText],
            ].map(([label, value]) => (
              <Card key={label} className="gap-1 py-3">
                <CardContent className="px-3">
                  <p className="text-2xl font-bold">{value}</p>
                  <p className="text-xs text-muted-foreground">{label}</p>
                </CardContent>
              </Card>
            ))}
          </div>

          <div className="grid gap-3 sm:grid-cols-2">
            <SelectField
              id="peer-review-filter"
              label="Status"
              value={filter}
              onChange={(value) => setFilter(value as StatusFilter)}
              options={[
                { value: 'all', label: 'All Submissions' },
                { value: 'pending', label: 'Pending' },
                { value: 'reviewing', label: 'Under Review' },
                { value: 'completed', label: 'Completed' },
              ]}
            />
            <SelectField
              id="peer-review-sort"
              label="Sort"
              value={sort}
              onChange={(value) => setSort(value as SortOrder)}
              options={[
                { value: 'newest', label: 'Newest First' },
                { value: 'oldest', label: 'Oldest First' },
                { value: 'rating', label: 'Highest Rated' },
                { value: 'reviews', label: 'Most Reviews' },
              ]}
            />
          </div>

          {rows.length === 0 ? (
            <div className="rounded-lg border border-dashed p-6 text-center">
              <p className="font-medium">No submissions available for review</p>
              <p className="text-sm text-muted-foreground">
                Check back later for new submissions to review
              </p>
            </div>
          ) : (
            <ul className="space-y-3">
              {rows.map((s) => (
                <SubmissionRow
                  key={s.id}
                  submission={s}
                  onReview={() => {
                    setSendError('');
                    setSelected(s);
                  }}
                />
              ))}
            </ul>
          )}

          <OwnWork submissions={own} />
        </>
      )}

      <Dialog open={selected !== null} onOpenChange={(open) => !open && setSelected(null)}>
        <DialogContent>
          <DialogHeader>
            <DialogTitle>Review Submission</DialogTitle>
            <DialogDescription className="sr-only">
              Rate and comment on a classmate’s work
            </DialogDescription>
          </DialogHeader>
          {selected && (
            <div className="space-y-4">
              <div className="rounded-md bg-muted p-3 text-sm">
                <p className="font-medium">{selected.title}</p>
                <p className="text-muted-foreground">{selected.description}</p>
                <p className="text-xs text-muted-foreground">
                  by {selected.authorName} • {shortDate(selected.submittedAt)}
                </p>
                {selected.content && (
                  <p className="mt-2 max-h-40 overflow-y-auto whitespace-pre-wrap">
                    {selected.content}
                  </p>
                )}
              </div>
              <ReviewFields form={form} onChange={setForm} />
              {!channel.connected && (
                <p className="text-sm text-muted-foreground">
                  Not connected: the review can be sent once the connection returns.
                </p>
              )}
            </div>
          )}
          <DialogActions
            submitText="Submit Review"
            pending={sending}
            disabled={!channel.connected || form.rating === 0 || !form.comments.trim()}
            onSubmit={() => void submit()}
            error={sendError}
          />
        </DialogContent>
      </Dialog>

      <ShareWorkDialog open={sharing} onOpenChange={setSharing} />
    </div>
  );
}

function Stars({ value, size = 'size-4' }: { value: number; size?: string }) {
  return (
    <span className="flex" aria-hidden="true">
      {[1, 2, 3, 4, 5].map((n) => (
        <Star
          key={n}
          className={cn(size, n <= value ? 'fill-yellow-400 text-yellow-400' : 'text-muted')}
        />
      ))}
    </span>
  );
}

function SubmissionRow({
  submission: s,
  onReview,
}: {
  submission: Submission;
  onReview: () => void;
}) {
  const Icon = TYPE_ICONS[s.type] ?? FileText;
  return (
    <li className="rounded-lg border p-4" data-testid="peer-submission">
      <div className="flex flex-wrap items-start justify-between gap-3">
        <div className="min-w-0 flex-1 space-y-1">
          <div className="flex flex-wrap items-center gap-2">
            <Icon aria-hidden="true" className="size-4 text-primary" />
            <p className="font-medium break-words">{s.title}</p>
            <span className={cn('rounded px-2 py-0.5 text-xs', STATUS_STYLES[s.status])}>
              {s.status}
            </span>
          </div>
          <p className="text-sm text-muted-foreground">{s.description}</p>
          <div className="flex flex-wrap items-center gap-x-3 gap-y-1 text-xs text-muted-foreground">
            <span className="flex items-center gap-1">
              <span className="flex size-5 items-center justify-center rounded-full bg-primary/10 text-primary">
                {s.authorName.charAt(0).toUpperCase()}
              </span>
              {s.authorName}
            </span>
            <span>{shortDate(s.submittedAt)}</span>
            <span>{s.reviewCount} reviews</span>
            {s.averageRating !== undefined && (
              <span className="flex items-center gap-1">
                <Stars value={s.averageRating} size="size-3" />({s.averageRating.toFixed(1)})
              </span>
            )}
          </div>
        </div>
        <Button size="sm" onClick={onReview}>
          Review
        </Button>
      </div>
    </li>
  );
}

function ReviewFields({
  form,
  onChange,
}: {
  form: ReviewForm;
  onChange: (form: ReviewForm) => void;
}) {
  return (
    <>
      <div className="space-y-1.5">
        <p className="text-sm font-medium">Overall Rating</p>
        <div className="flex items-center gap-2">
          <div className="flex" role="radiogroup" aria-label="Overall Rating">
            {[1, 2, 3, 4, 5].map((n) => (
              <button
                key={n}
                type="button"
                role="radio"
                aria-checked={form.rating === n}
                aria-label={`${n} stars`}
                onClick={() => onChange({ ...form, rating: n })}
                className="rounded p-0.5 focus-visible:ring-2 focus-visible:ring-ring focus-visible:outline-none"
              >
                <Star
                  aria-hidden="true"
                  className={cn(
                    'size-6',
                    n <= form.rating ? 'fill-yellow-400 text-yellow-400' : 'text-muted-foreground',
                  )}
                />
              </button>
            ))}
          </div>
          <span className="text-sm text-muted-foreground">
            {form.rating ? `${form.rating} stars` : 'Select rating'}
          </span>
        </div>
      </div>
      {(
        [
          ['comments', 'Comments', 'Provide constructive feedback...'],
          ['strengths', 'Strengths', 'What did they do well? (one per line)'],
          ['improvements', 'Areas for Improvement', 'What could be improved? (one per line)'],
        ] as const
      ).map(([field, label, placeholder]) => (
        <FormField key={field} id={`review-${field}`} label={label}>
          <Textarea
            value={form[field]}
            placeholder={placeholder}
            onChange={(event) => onChange({ ...form, [field]: event.target.value })}
          />
        </FormField>
      ))}
      <div className="flex items-center gap-2">
        <Checkbox
          id="review-anonymous"
          checked={form.isAnonymous}
          onCheckedChange={(checked) => onChange({ ...form, isAnonymous: checked === true })}
        />
        <Label htmlFor="review-anonymous">Submit anonymously</Label>
      </div>
    </>
  );
}

function OwnWork({ submissions }: { submissions: Submission[] }) {
  return (
    <Card>
      <CardHeader>
        <CardTitle>Your Work</CardTitle>
        <CardDescription>Reviews your classmates wrote of the work you shared</CardDescription>
      </CardHeader>
      <CardContent>
        {submissions.length === 0 ? (
          <p className="text-sm text-muted-foreground">
            You have not shared any work yet. Use “Share Work” to ask for reviews.
          </p>
        ) : (
          <ul className="space-y-4">
            {submissions.map((s) => (
              <li key={s.id} className="space-y-2" data-testid="own-submission">
                <p className="font-medium break-words">
                  {s.title}{' '}
                  <span className="text-xs text-muted-foreground">({s.reviewCount} reviews)</span>
                </p>
                {s.reviews.length === 0 ? (
                  <p className="text-sm text-muted-foreground">No reviews yet.</p>
                ) : (
                  <ul className="space-y-2">
                    {s.reviews.map((r) => (
                      <li
                        key={r.id}
                        className="rounded-md border p-3 text-sm"
                        data-testid="received-review"
                      >
                        <div className="flex flex-wrap items-center gap-2">
                          <span className="font-medium">{r.reviewerName}</span>
                          <Stars value={r.rating} />
                          <span className="text-xs text-muted-foreground">
                            {shortDate(r.createdAt)}
                          </span>
                        </div>
                        {r.comments && <p className="mt-1 break-words">{r.comments}</p>}
                        {r.strengths.length > 0 && (
                          <p className="mt-1 text-green-700 dark:text-green-400">
                            Strengths: {r.strengths.join(', ')}
                          </p>
                        )}
                        {r.improvements.length > 0 && (
                          <p className="text-amber-700 dark:text-amber-400">
                            To improve: {r.improvements.join(', ')}
                          </p>
                        )}
                      </li>
                    ))}
                  </ul>
                )}
              </li>
            ))}
          </ul>
        )}
      </CardContent>
    </Card>
  );
}

function ShareWorkDialog({
  open,
  onOpenChange,
}: {
  open: boolean;
  onOpenChange: (open: boolean) => void;
}) {
  const share = useShareWork();
  const [title, setTitle] = useState('');
  const [description, setDescription] = useState('');
  const [type, setType] = useState<SubmissionType>('assignment');
  const [content, setContent] = useState('');
  const save = () =>
    share.mutate(
      { title, description, type, content },
      {
        onSuccess: () => {
          setTitle('');
          setDescription('');
          setContent('');
          onOpenChange(false);
        },
      },
    );
  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <DialogContent>
        <DialogHeader>
          <DialogTitle>Share Work for Review</DialogTitle>
          <DialogDescription>Your classmates can rate it and comment on it.</DialogDescription>
        </DialogHeader>
        <div className="space-y-3">
          <FormField id="share-title" label="Title">
            <Input value={title} onChange={(e) => setTitle(e.target.value)} />
          </FormField>
          <FormField id="share-description" label="Description">
            <Input value={description} onChange={(e) => setDescription(e.target.value)} />
          </FormField>
          <SelectField
            id="share-type"
            label="Type"
            value={type}
            onChange={(value) => setType(value as SubmissionType)}
            options={[
              { value: 'assignment', label: 'Assignment' },
              { value: 'project', label: 'Project' },
              { value: 'quiz', label: 'Quiz' },
              { value: 'essay', label: 'Essay' },
            ]}
          />
          <FormField id="share-content" label="Content">
            <Textarea value={content} onChange={(e) => setContent(e.target.value)} />
          </FormField>
        </div>
        <DialogActions
          submitText="Share"
          pending={share.isPending}
          disabled={!title.trim()}
          onSubmit={save}
          error={share.error?.message}
        />
      </DialogContent>
    </Dialog>
  );
}
