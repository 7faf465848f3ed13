import { useState } from 'react';
import {
  periodLabel,
  shortSlovenianDate,
  type ProgressData,
} from '@/components/analytics/analytics-logic';
import { Badge } from '@/components/ui/badge';
import { Card, CardContent, CardDescription, CardHeader, CardTitle } from '@/components/ui/card';
import { Spinner } from '@/components/ui/spinner';

const WIDTH = 640;
const HEIGHT = 220;
const PAD = { left: 36, right: 12, top: 12, bottom: 28 };

/** Points over time with the student's total, streak and average score. */
export function ProgressChart({ data, isLoading }: { data?: ProgressData; isLoading: boolean }) {
  if (isLoading) {
    return (
      <Card>
        <CardHeader>
          <CardTitle>Grafikon napredka</CardTitle>
          <CardDescription className="flex items-center gap-2">
            <Spinner /> Nalaganje podatkov...
          </CardDescription>
        </CardHeader>
      </Card>
    );
  }
  const label = periodLabel(data?.period);
  return (
    <div className="space-y-4">
      <div className="grid gap-4 sm:grid-cols-3">
        <Figure title="Skupne točke" value={data?.totalPoints ?? 0} />
        <Figure title="Trenutni niz" value={data?.currentStreak ?? 0} />
        <Figure title="Povprečni rezultat" value={`${Math.round(data?.averageScore ?? 0)}%`} />
      </div>
      <Card>
        <CardHeader className="flex flex-row items-start justify-between gap-2">
          <div className="space-y-1.5">
            <CardTitle>Grafikon točk v času</CardTitle>
            <CardDescription>Spreminjanje vaših točk v zadnjih {label}</CardDescription>
          </div>
          <Badge variant="outline">{label}</Badge>
        </CardHeader>
        <CardContent>
          <LineChart dates={data?.dates ?? []} points={data?.points ?? []} />
        </CardContent>
      </Card>
    </div>
  );
}

function Figure({ title, value }: { title: string; value: number | string }) {
  return (
    <Card>
      <CardContent className="pt-6">
        <p className="text-sm text-muted-foreground">{title}</p>
        <p className="text-2xl font-bold" data-testid={`figure-${title}`}>
          {value}
        </p>
      </CardContent>
    </Card>
  );
}

function LineChart({ dates, points }: { dates: string[]; points: (number | null)[] }) {
  const [hovered, setHovered] = useState<number | null>(null);
  if (dates.length === 0) return null;
  const values = dates.map((_, i) => points[i] ?? 0);
  const max = Math.max(10, ...values);
  const innerW = WIDTH - PAD.left - PAD.right;
  const innerH = HEIGHT - PAD.top - PAD.bottom;
  const x = (i: number) =>
    PAD.left + (dates.length === 1 ? innerW / 2 : (i * innerW) / (dates.length - 1));
  const y = (v: number) => PAD.top + innerH - (v / max) * innerH;
  const path = values.map((v, i) => `${i === 0 ? 'M' : 'L'}${x(i)},${y(v)}`).join(' ');
  const labelEvery = Math.ceil(dates.length / 8);
  return (
    <div className="relative">
      <svg
        viewBox={`0 0 ${WIDTH} ${HEIGHT}`}
        className="h-auto w-full"
        role="img"
        aria-label="Točke po dnevih"
      >
        {[0, 0.5, 1].map((f) => (
          <g key={f}>
            <line
              x1={PAD.left}
              x2={WIDTH - PAD.right}
              y1={y(max * f)}
              y2={y(max * f)}
              className="stroke-muted"
            />
            <text
              x={PAD.left - 6}
              y={y(max * f) + 4}
              textAnchor="end"
              className="fill-muted-foreground text-[10px]"
            >
              {Math.round(max * f)}
            </text>
          </g>
        ))}
        <path
          d={path}
          fill="none"
          className="stroke-primary"
          strokeWidth={2}
          strokeLinejoin="round"
        />
        {values.map((v, i) => (
          <circle
            key={dates[i]}
            cx={x(i)}
            cy={y(v)}
            r={hovered === i ? 5 : 3}
            className="fill-primary"
            onMouseEnter={() => setHovered(i)}
            onMouseLeave={() => setHovered(null)}
          />
        ))}
        {dates.map((d, i) =>
          i % labelEvery === 0 ? (
            <text
              key={d}
              x={x(i)}
              y={HEIGHT - 8}
              textAnchor="middle"
              className="fill-muted-foreground text-[10px]"
            >
              {shortSlovenianDate(d)}
            </text>
          ) : null,
        )}
      </svg>
      {hovered !== null && (
        <div className="pointer-events-none absolute top-0 right-0 rounded-md border bg-background px-2 py-1 text-xs shadow">
          <p>{shortSlovenianDate(dates[hovered] ?? '')}</p>
          <p>Točke: {values[hovered]}</p>
        </div>
      )}
    </div>
  );
}
