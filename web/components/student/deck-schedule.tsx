/** A deck's schedule settings: which schedule, the recall it aims for, interval limits and steps, and the fit. */
import { type FormEvent, useState } from 'react';
import { Alert, AlertDescription } from '@/components/ui/alert';
import { Button } from '@/components/ui/button';
import { FormField } from '@/components/ui/form-field';
import { SelectField } from '@/components/ui/select-field';
import { SwitchField } from '@/components/ui/switch-field';
import { Input } from '@/components/ui/input';
import { Spinner } from '@/components/ui/spinner';
import {
  type DeckSettings,
  type DeckSettingsInput,
  useDeckSettings,
  useUpdateDeckSettings,
} from '@/hooks/useStudyTools';

const SCHEDULERS = [
  { value: 'fsrs', label: 'Model spomina (FSRS)' },
  { value: 'sm2', label: 'Klasični razpored (SM-2)' },
];

/** "1 10" -> [1, 10]; null unless every step is a whole number of minutes from 1 to 1440 (at most 10). */
export function parseSteps(text: string): number[] | null {
  const parts = text.split(/[\s,]+/).filter(Boolean);
  if (parts.length > 10) return null;
  const steps = parts.map(Number);
  return steps.every((n) => Number.isInteger(n) && n >= 1 && n <= 1440) ? steps : null;
}

const lossText = (loss: number) => loss.toFixed(3).replace('.', ',');

export function Optimisation({ fit }: { fit: DeckSettings['optimisation'] }) {
  if (!fit) {
    return (
      <p className="text-sm text-muted-foreground" data-testid="optimisation">
        Parametri še niso prilagojeni vam: prilagodijo se sami, ko zberete vsaj 400 ponovitev.
      </p>
    );
  }
  const better = fit.lossAfter < fit.lossBefore;
  return (
    <p className="text-sm text-muted-foreground" data-testid="optimisation">
      Optimizirano na {fit.reviews} ponovitvah · log-loss {lossText(fit.lossBefore)} →{' '}
      {lossText(fit.lossAfter)}
      {better ? '' : ' (ostajajo dosedanji parametri)'}
    </p>
  );
}

export function DeckSchedule({ deckId }: { deckId: string }) {
  const settings = useDeckSettings(deckId);
  if (settings.isLoading) {
    return (
      <div className="flex justify-center py-4">
        <Spinner />
      </div>
    );
  }
  if (settings.isError || !settings.data) {
    return (
      <p className="text-sm text-destructive">Nastavitev razporeda ni bilo mogoče naložiti.</p>
    );
  }
  return <DeckScheduleForm key={JSON.stringify(settings.data)} saved={settings.data} />;
}

function DeckScheduleForm({ saved }: { saved: DeckSettings }) {
  const update = useUpdateDeckSettings(saved.deckId);
  const [scheduler, setScheduler] = useState(saved.scheduler);
  const [retention, setRetention] = useState(String(saved.desiredRetention));
  const [maximum, setMaximum] = useState(String(saved.maximumInterval));
  const [exact, setExact] = useState(saved.exactIntervals);
  const [learning, setLearning] = useState(saved.learningSteps.join(' '));
  const [relearning, setRelearning] = useState(saved.relearningSteps.join(' '));
  const [newPerDay, setNewPerDay] = useState(String(saved.newCardsPerDay));

  const retentionValue = Number(retention.replace(',', '.'));
  const retentionError =
    Number.isFinite(retentionValue) && retentionValue >= 0.7 && retentionValue <= 0.99
      ? undefined
      : 'Od 0,70 do 0,99.';
  const maximumValue = Number(maximum);
  const maximumError =
    Number.isInteger(maximumValue) && maximumValue >= 1 && maximumValue <= 36500
      ? undefined
      : 'Od 1 do 36500 dni.';
  const newPerDayValue = Number(newPerDay);
  const newPerDayError =
    Number.isInteger(newPerDayValue) && newPerDayValue >= 0 && newPerDayValue <= 9999
      ? undefined
      : 'Od 0 do 9999.';
  const learningSteps = parseSteps(learning);
  const relearningSteps = parseSteps(relearning);
  const stepsError = 'Minute, ločene s presledki (1–1440, največ 10 korakov).';
  const valid =
    !retentionError && !maximumError && !newPerDayError && learningSteps && relearningSteps;

  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (!valid) return;
    const input: DeckSettingsInput = {
      scheduler,
      desiredRetention: retentionValue,
      maximumInterval: maximumValue,
      exactIntervals: exact,
      learningSteps,
      relearningSteps,
      newCardsPerDay: newPerDayValue,
    };
    update.mutate(input);
  };

  return (
    <form
      onSubmit={submit}
      className="space-y-3 rounded-lg border p-3"
      aria-label="Razpored ponavljanja"
    >
      <h3 className="text-sm font-semibold">Razpored ponavljanja</h3>
      <div className="grid gap-3 sm:grid-cols-2">
        <SelectField
          id="deck-scheduler"
          label="Razpored"
          value={scheduler}
          onChange={(value) => setScheduler(value as DeckSettings['scheduler'])}
          options={SCHEDULERS}
        />
        <FormField
          id="deck-retention"
          label="Želena zapomnitev"
          hint="Verjetnost priklica ob ponovitvi."
          error={retentionError}
        >
          <Input
            inputMode="decimal"
            value={retention}
            onChange={(e) => setRetention(e.target.value)}
          />
        </FormField>
        <FormField id="deck-maximum" label="Najdaljši interval (dni)" error={maximumError}>
          <Input inputMode="numeric" value={maximum} onChange={(e) => setMaximum(e.target.value)} />
        </FormField>
        <FormField
          id="deck-new-per-day"
          label="Novih kartic na dan"
          hint="0 pomeni brez omejitve."
          error={newPerDayError}
        >
          <Input
            inputMode="numeric"
            value={newPerDay}
            onChange={(e) => setNewPerDay(e.target.value)}
          />
        </FormField>
        <FormField
          id="deck-learning"
          label="Učni koraki (min)"
          error={learningSteps ? undefined : stepsError}
        >
          <Input value={learning} onChange={(e) => setLearning(e.target.value)} />
        </FormField>
        <FormField
          id="deck-relearning"
          label="Koraki ponovnega učenja (min)"
          error={relearningSteps ? undefined : stepsError}
        >
          <Input value={relearning} onChange={(e) => setRelearning(e.target.value)} />
        </FormField>
      </div>
      <SwitchField
        id="deck-exact"
        label="Natančni intervali"
        description="Brez naključnega raztresa datumov ponovitev."
        checked={exact}
        onChange={setExact}
      />
      <Optimisation fit={saved.optimisation} />
      {update.isError && (
        <Alert variant="destructive">
          <AlertDescription>{update.error.message}</AlertDescription>
        </Alert>
      )}
      <div className="flex justify-end">
        <Button type="submit" size="sm" disabled={!valid || update.isPending}>
          {update.isPending && <Spinner />}
          Shrani razpored
        </Button>
      </div>
    </form>
  );
}
