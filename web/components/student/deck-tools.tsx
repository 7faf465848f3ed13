/** A deck's workload for the next 30 days, and its cards in and out as CSV. */
import { Download, Upload } from 'lucide-react';
import { type ChangeEvent, useRef, useState } from 'react';
import { Alert, AlertDescription } from '@/components/ui/alert';
import { Button } from '@/components/ui/button';
import { Spinner } from '@/components/ui/spinner';
import {
  deckExportUrl,
  REVIEW_LOG_URL,
  useDeckForecast,
  useImportCards,
} from '@/hooks/useStudyTools';

/** Files larger than this are refused before they are read. */
const MAX_IMPORT_BYTES = 900 * 1024;

export function DeckForecast({ deckId }: { deckId: string }) {
  const forecast = useDeckForecast(deckId);
  if (forecast.isLoading) {
    return (
      <div className="flex justify-center py-2">
        <Spinner />
      </div>
    );
  }
  if (forecast.isError || !forecast.data) {
    return <p className="text-sm text-destructive">Napovedi ponovitev ni bilo mogoče naložiti.</p>;
  }
  const days = forecast.data.days;
  const total = days.reduce((sum, day) => sum + day.due, 0);
  const most = Math.max(1, ...days.map((day) => day.due));
  return (
    <section className="space-y-2 rounded-lg border p-3" aria-label="Napoved ponovitev">
      <h3 className="text-sm font-semibold">Ponovitve v naslednjih 30 dneh</h3>
      {total === 0 ? (
        <p className="text-sm text-muted-foreground">V naslednjih 30 dneh ni ponovitev.</p>
      ) : (
        <ol className="flex h-20 items-end gap-0.5" data-testid="forecast">
          {days.map((day, i) => (
            <li
              key={day.date}
              className="flex-1 rounded-t bg-primary/70"
              style={{ height: `${Math.max(day.due ? 8 : 2, (day.due / most) * 100)}%` }}
              title={`${new Date(day.date).toLocaleDateString('sl-SI')}: ${day.due}`}
              aria-label={`${i === 0 ? 'Danes' : new Date(day.date).toLocaleDateString('sl-SI')}: ${day.due}`}
            />
          ))}
        </ol>
      )}
      <p className="text-xs text-muted-foreground">
        Danes: {days[0]?.due ?? 0} · skupaj v 30 dneh: {total}
      </p>
    </section>
  );
}

const readText = (file: File) =>
  new Promise<string>((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(String(reader.result));
    reader.onerror = () => reject(reader.error ?? new Error('The file could not be read'));
    reader.readAsText(file);
  });

export function DeckCsv({ deckId }: { deckId: string }) {
  const importCards = useImportCards(deckId);
  const input = useRef<HTMLInputElement>(null);
  const [fileError, setFileError] = useState<string | null>(null);

  const chosen = async (event: ChangeEvent<HTMLInputElement>) => {
    const file = event.target.files?.[0];
    event.target.value = '';
    if (!file) return;
    importCards.reset();
    setFileError(null);
    if (file.size > MAX_IMPORT_BYTES) {
      setFileError('Datoteka je prevelika (največ 900 KB).');
      return;
    }
    try {
      importCards.mutate(await readText(file));
    } catch {
      setFileError('Datoteke ni bilo mogoče prebrati.');
    }
  };

  return (
    <section className="space-y-2 rounded-lg border p-3" aria-label="Uvoz in izvoz">
      <h3 className="text-sm font-semibold">Uvoz in izvoz (CSV)</h3>
      <p className="text-xs text-muted-foreground">Stolpci: front, back, tags.</p>
      <div className="flex flex-wrap gap-2">
        <input
          ref={input}
          type="file"
          accept=".csv,text/csv"
          className="hidden"
          data-testid="csv-file"
          onChange={chosen}
        />
        <Button
          type="button"
          variant="outline"
          size="sm"
          disabled={importCards.isPending}
          onClick={() => input.current?.click()}
        >
          {importCards.isPending ? <Spinner /> : <Upload aria-hidden="true" />}
          Uvozi CSV
        </Button>
        <Button asChild variant="outline" size="sm">
          <a href={deckExportUrl(deckId)} download>
            <Download aria-hidden="true" />
            Izvozi kartice
          </a>
        </Button>
        <Button asChild variant="ghost" size="sm">
          <a href={REVIEW_LOG_URL} download>
            <Download aria-hidden="true" />
            Dnevnik ponovitev
          </a>
        </Button>
      </div>
      {importCards.isSuccess && (
        <p className="text-sm text-muted-foreground" role="status">
          Uvoženih kartic: {importCards.data.imported}
        </p>
      )}
      {(importCards.isError || fileError) && (
        <Alert variant="destructive">
          <AlertDescription>{fileError ?? importCards.error?.message}</AlertDescription>
        </Alert>
      )}
    </section>
  );
}
