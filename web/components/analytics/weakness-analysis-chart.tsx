import { SectionError } from '@/components/student/progress/section-error';
import { Card, CardContent, CardHeader, CardTitle } from '@/components/ui/card';
import { useWeaknessAnalysis, type WeakTopic } from '@/hooks';
import { OfflineEmpty, waitsForNetwork } from '@/components/student/offline-state';

const SIZE = 300;
const CENTRE = SIZE / 2;
const RADIUS = 100;
// The radial scale is drawn at 30°.
const SCALE_ANGLE = (30 * Math.PI) / 180;

/** The weakest topics as a radar chart with advice; loads its own data. */
export function WeaknessAnalysisChart() {
  const query = useWeaknessAnalysis();
  if (waitsForNetwork(query)) return <OfflineEmpty />;
  if (query.isPending)
    return <p className="text-sm text-muted-foreground">Nalaganje analitike...</p>;
  if (query.isError) {
    return <SectionError message="Napaka pri analitiki." onRetry={() => void query.refetch()} />;
  }
  const topics = query.data.slice(0, 5);
  if (topics.length === 0) {
    return <p className="text-sm text-muted-foreground">Ni dovolj podatkov za analizo.</p>;
  }
  return (
    <Card>
      <CardHeader>
        <CardTitle>Šibke točke (teme z najnižjim povprečjem)</CardTitle>
      </CardHeader>
      <CardContent className="space-y-4">
        <Radar topics={topics} />
        <div className="space-y-1 text-sm">
          <p className="font-medium">Priporočila za izboljšanje:</p>
          <ul className="list-disc space-y-1 pl-5">
            {topics.map((t) => (
              <li key={t.topic}>
                {t.topic}: Povprečje {t.average}%. Priporočamo dodatno vajo in ponovitev gradiv.
              </li>
            ))}
          </ul>
        </div>
      </CardContent>
    </Card>
  );
}

function Radar({ topics }: { topics: WeakTopic[] }) {
  const angle = (i: number) => -Math.PI / 2 + (i * 2 * Math.PI) / topics.length;
  const point = (i: number, value: number) => {
    const r = (Math.max(0, Math.min(100, value)) / 100) * RADIUS;
    return `${CENTRE + r * Math.cos(angle(i))},${CENTRE + r * Math.sin(angle(i))}`;
  };
  return (
    <svg
      viewBox={`0 0 ${SIZE} ${SIZE}`}
      className="mx-auto h-auto w-full max-w-sm"
      role="img"
      aria-label="Povprečje (%)"
    >
      {[25, 50, 75, 100].map((level) => (
        <polygon
          key={level}
          points={topics.map((_, i) => point(i, level)).join(' ')}
          fill="none"
          className="stroke-muted"
        />
      ))}
      {[0, 50, 100].map((level) => (
        <text
          key={level}
          x={CENTRE + (level / 100) * RADIUS * Math.cos(SCALE_ANGLE)}
          y={CENTRE - (level / 100) * RADIUS * Math.sin(SCALE_ANGLE)}
          className="fill-muted-foreground text-[9px]"
        >
          {level}
        </text>
      ))}
      {topics.map((t, i) => (
        <g key={t.topic}>
          <line
            x1={CENTRE}
            y1={CENTRE}
            x2={point(i, 100).split(',')[0]}
            y2={point(i, 100).split(',')[1]}
            className="stroke-muted"
          />
          <text
            x={CENTRE + (RADIUS + 18) * Math.cos(angle(i))}
            y={CENTRE + (RADIUS + 18) * Math.sin(angle(i))}
            textAnchor="middle"
            className="fill-foreground text-[10px]"
          >
            {t.topic}
          </text>
        </g>
      ))}
      <polygon
        points={topics.map((t, i) => point(i, t.average)).join(' ')}
        className="fill-primary/30 stroke-primary"
        strokeWidth={2}
      >
        <title>Povprečje (%)</title>
      </polygon>
    </svg>
  );
}
