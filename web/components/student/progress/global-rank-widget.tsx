import { Globe } from 'lucide-react';
import { useGlobalRank } from '@/hooks/useProgressViews';

/** The student's rank and percentile among classmates; dashes until (or unless) they are known. */
export function GlobalRankWidget({ studentId }: { studentId: string }) {
  const { data } = useGlobalRank(studentId);
  const percentile = data?.percentile;
  return (
    <div className="rounded-lg border p-4 text-center">
      <p className="flex items-center justify-center gap-2 text-sm font-medium">
        <Globe aria-hidden="true" className="size-4" /> Global Rank
      </p>
      <p className="text-4xl font-bold" data-testid="global-rank">
        {data?.rank ?? '-'}
      </p>
      <p className="text-sm text-muted-foreground">
        Global percentile: {percentile ? `${percentile}%` : '-'}
      </p>
    </div>
  );
}
