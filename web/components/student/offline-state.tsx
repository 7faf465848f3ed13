import { WifiOff } from 'lucide-react';
import { useSession } from '@/components/session-provider';
import { useOnline } from '@/lib/use-online';

/** True while the page works from what it last saw: no network, or a server it cannot reach. */
export function useOfflineView(): boolean {
  const online = useOnline();
  const { offline } = useSession();
  return !online || offline;
}

interface QueryState {
  isPending: boolean;
  fetchStatus: string;
}

/** A read that has no answer yet and waits for the network (the cache pauses reads while offline). */
export const waitsForNetwork = (...queries: QueryState[]) =>
  queries.some((query) => query.isPending && query.fetchStatus === 'paused');

/** The dashboard's mark that what it shows is what was last seen, not the server's latest. */
export function OfflineBanner() {
  return (
    <div
      role="status"
      data-testid="offline-banner"
      className="mb-4 flex items-start gap-3 rounded-lg border border-amber-300 bg-amber-50 p-3 text-sm text-amber-950 dark:border-amber-800 dark:bg-amber-950/40 dark:text-amber-100"
    >
      <WifiOff aria-hidden="true" className="mt-0.5 size-4 shrink-0" />
      <p>
        <span className="font-semibold">Offline</span> – prikazani so podatki, ki ste jih nazadnje
        videli. Kar naredite zdaj, se pošlje, ko bo povezava spet vzpostavljena.
      </p>
    </div>
  );
}

/** In place of a list that was never loaded on this device: not empty, only not here offline. */
export function OfflineEmpty() {
  return (
    <div
      role="status"
      data-testid="offline-empty"
      className="flex flex-col items-center gap-2 rounded-lg border border-dashed p-4 text-center text-sm text-muted-foreground"
    >
      <WifiOff aria-hidden="true" className="size-5" />
      <p>Offline – ti podatki na tej napravi še niso shranjeni.</p>
    </div>
  );
}
