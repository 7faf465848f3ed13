import { Lock, Target } from 'lucide-react';
import {
  distributionShare,
  percentileBadge,
  percentileColour,
  type ComparisonData,
} from '@/components/analytics/analytics-logic';
import { Badge } from '@/components/ui/badge';
import { Button } from '@/components/ui/button';
import { Card, CardContent, CardDescription, CardHeader, CardTitle } from '@/components/ui/card';
import { Progress } from '@/components/ui/progress';

const TITLE = 'Primerjava s sošolci';

/** The student's standing in the class, from anonymised class figures. */
export function PeerComparison({ data, isLoading }: { data?: ComparisonData; isLoading: boolean }) {
  if (isLoading) {
    return (
      <Card>
        <CardHeader>
          <CardTitle>{TITLE}</CardTitle>
          <CardDescription>Nalaganje podatkov...</CardDescription>
        </CardHeader>
      </Card>
    );
  }
  if (!data || data.error) {
    return (
      <Card>
        <CardHeader>
          <CardTitle>{TITLE}</CardTitle>
          <CardDescription>Podatki niso na voljo</CardDescription>
        </CardHeader>
        <CardContent>
          <p className="text-sm text-muted-foreground">
            {data?.error ?? 'Za primerjavo potrebujete vsaj nekaj sošolcev v vašem razredu.'}
          </p>
        </CardContent>
      </Card>
    );
  }
  const { percentile, distribution: d = {}, totalStudents } = data;
  const rows = [
    ['Odlično (90-100%)', d.excellent],
    ['Zelo dobro (70-89%)', d.good],
    ['Dobro (50-69%)', d.average],
    ['Potrebno izboljšati (<50%)', d.needsImprovement],
  ] as const;
  return (
    <div className="space-y-4">
      <Card>
        <CardHeader>
          <CardTitle>{TITLE}</CardTitle>
          <CardDescription>
            Anonimna primerjava vašega napredka z razredom ({totalStudents} študentov)
          </CardDescription>
        </CardHeader>
        <CardContent className="space-y-4">
          <div className="flex flex-wrap items-center gap-3">
            <span className={`text-4xl font-bold ${percentileColour(percentile)}`}>
              {percentile ? `${percentile}. percentile` : 'N/A'}
            </span>
            <Badge variant="outline">{percentileBadge(percentile)}</Badge>
          </div>
          <dl className="grid grid-cols-3 gap-3 text-center">
            <Stat label="Vaš rang" value={data.rank ? `#${data.rank}` : 'N/A'} />
            <Stat label="Vaš rezultat" value={`${data.userScore ?? 'N/A'}%`} />
            <Stat label="Razredno povprečje" value={`${data.classAverage ?? 'N/A'}%`} />
          </dl>
          {data.message && <p className="rounded-lg bg-primary/10 p-3 text-sm">{data.message}</p>}
        </CardContent>
      </Card>
      <Card>
        <CardHeader>
          <CardTitle>Razporeditev rezultatov v razredu</CardTitle>
          <CardDescription>Kako se vaši sošolci uvrščajo</CardDescription>
        </CardHeader>
        <CardContent className="space-y-3">
          {rows.map(([label, count]) => (
            <div key={label} className="space-y-1">
              <div className="flex justify-between text-sm">
                <span>{label}</span>
                <span>{count ?? 0}</span>
              </div>
              <Progress value={distributionShare(count, totalStudents)} aria-label={label} />
            </div>
          ))}
        </CardContent>
      </Card>
      <div className="rounded-lg border p-4 text-sm">
        <p className="flex items-center gap-2 font-medium">
          <Lock aria-hidden="true" className="size-4" /> Vaša zasebnost je zaščitena
        </p>
        <p className="text-muted-foreground">
          Vsi podatki so anonimizirani. Ne delimo individualnih rezultatov z drugimi študenti ali
          učitelji. Primerjava temelji na agregiranih statistikah vašega razreda.
        </p>
      </div>
      <div className="rounded-lg border p-4 text-sm">
        <p className="flex items-center gap-2 font-medium">
          <Target aria-hidden="true" className="size-4" /> Nastavite cilje in sledite napredku!
        </p>
        <p className="text-muted-foreground">
          Uporabite te podatke kot motivacijo za izboljšavo vaših rezultatov.
        </p>
        <Button size="sm" className="mt-2">
          Nastavi cilj
        </Button>
      </div>
    </div>
  );
}

function Stat({ label, value }: { label: string; value: string }) {
  return (
    <div className="rounded-md bg-muted p-2">
      <dt className="text-xs text-muted-foreground">{label}</dt>
      <dd className="text-lg font-bold">{value}</dd>
    </div>
  );
}
