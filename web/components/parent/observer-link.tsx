import { useState } from 'react';
import { Button } from '@/components/ui/button';
import { Spinner } from '@/components/ui/spinner';
import { useObserverLinks } from '@/hooks/useObserverLinks';

/** Creates a temporary observer link for one student and shows the latest one. */
export function ObserverLink({ studentId }: { studentId: string }) {
  const [link, setLink] = useState<string | null>(null);
  const { create: creation } = useObserverLinks(false);
  const busy = creation.isPending;

  const create = async () => {
    try {
      const answer = await creation.mutateAsync(studentId);
      setLink(answer.link ?? null);
    } catch (error) {
      console.error(error);
      window.alert('Napaka pri ustvarjanju povezave.');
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
