import { Clock, Lightbulb } from 'lucide-react';
import { suggestionDifficulty, type Suggestion } from '@/components/analytics/analytics-logic';
import { Badge } from '@/components/ui/badge';
import { Button } from '@/components/ui/button';
import { Card, CardContent, CardDescription, CardHeader, CardTitle } from '@/components/ui/card';
import { Skeleton } from '@/components/ui/skeleton';

const TITLE = 'AI predlogi za učenje';

export function LearningSuggestions({
  suggestions,
  isLoading,
}: {
  suggestions: Suggestion[];
  isLoading: boolean;
}) {
  if (isLoading) {
    return (
      <Card>
        <CardHeader>
          <CardTitle>{TITLE}</CardTitle>
          <CardDescription>Nalaganje predlogov...</CardDescription>
        </CardHeader>
        <CardContent className="space-y-2">
          {[0, 1, 2].map((i) => (
            <Skeleton key={i} className="h-16 w-full" />
          ))}
        </CardContent>
      </Card>
    );
  }
  if (suggestions.length === 0) {
    return (
      <Card>
        <CardHeader>
          <CardTitle>{TITLE}</CardTitle>
          <CardDescription>Nemate specifičnih predlogov</CardDescription>
        </CardHeader>
        <CardContent>
          <p className="text-sm text-muted-foreground">
            Ko boste reševali več kvizov, vam bomo lahko podali personalizirane predloge za učenje.
          </p>
        </CardContent>
      </Card>
    );
  }
  return (
    <Card>
      <CardHeader>
        <CardTitle>{TITLE}</CardTitle>
        <CardDescription>Personalizirani predlogi temelječi na vaši učni zgodovini</CardDescription>
      </CardHeader>
      <CardContent className="space-y-3">
        {suggestions.map((s) => {
          const badge = suggestionDifficulty(s.difficulty);
          return (
            <div key={s.topicId} className="space-y-2 rounded-lg border p-3">
              <div className="flex flex-wrap items-center gap-2">
                <span className="font-medium">{s.topicName}</span>
                <Badge className={`border-transparent ${badge.className}`}>{badge.text}</Badge>
              </div>
              <p className="text-sm text-muted-foreground">{s.reason}</p>
              <div className="flex flex-wrap items-center gap-3 text-xs">
                <span className="flex items-center gap-1">
                  <Clock aria-hidden="true" className="size-3" /> {s.estimatedTime} min
                </span>
                {s.prerequisites && s.prerequisites.length > 0 && (
                  <span>{s.prerequisites.length} predpogojev</span>
                )}
                <Button size="sm" className="ml-auto">
                  Začni učenje
                </Button>
              </div>
            </div>
          );
        })}
        <div className="rounded-lg bg-muted p-3 text-sm">
          <p className="flex items-center gap-2 font-medium">
            <Lightbulb aria-hidden="true" className="size-4" /> Kako delujejo predlogi?
          </p>
          <p className="text-muted-foreground">
            Naši AI algoritmi analizirajo vaše rezultate in identificirajo področja, kjer lahko
            izboljšate svoje znanje. Predlogi se posodabljajo z vsakim kvizom.
          </p>
        </div>
      </CardContent>
    </Card>
  );
}
