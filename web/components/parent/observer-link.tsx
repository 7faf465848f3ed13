import { useState } from 'react';
import { Button } from '@/components/ui/button';
import { Spinner } from '@/components/ui/spinner';
import { send, fixed } from '@/hooks/http';

/** Creates a temporary observer link for one student and shows the latest one. */
export function ObserverLink({ studentId }: { studentId: string }) {
  const [link, setLink] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);

  const create = async () => {
    setBusy(true);
    try {
      const answer = await send<{ link: string }>('/api/parent/observer/create', {
        method: 'POST',
        body: { studentId },
        error: fixed('Failed to create observer link'),
      });
      setLink(answer.link);
    } catch (error) {
      console.error(error);
      window.alert('Napaka pri ustvarjanju povezave.');
    } finally {
      setBusy(false);
    }
  };

  return (
    <div className="space-y-3">
      <Button onClick={() => void create()} disabled={busy}>
        {busy && <Spinner />}
        {busy ? 'Ustvarjam...' : 'Generiraj Observer Link'}
      </Button>
      {link && (
        <div className="text-sm">
          <p className="text-muted-foreground">Povezava (velja omejen čas):</p>
          <a
            href={link}
            target="_blank"
            rel="noopener noreferrer"
            className="break-all text-primary underline"
          >
            {link}
          </a>
        </div>
      )}
    </div>
  );
}
