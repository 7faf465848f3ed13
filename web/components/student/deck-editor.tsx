/** Creating decks and editing a deck's cards: how a student gets cards to review. */
import { Pencil, Plus, Trash2 } from 'lucide-react';
import { type FormEvent, useState } from 'react';
import { Alert, AlertDescription } from '@/components/ui/alert';
import { Button } from '@/components/ui/button';
import {
  Dialog,
  DialogContent,
  DialogDescription,
  DialogHeader,
  DialogTitle,
  DialogTrigger,
} from '@/components/ui/dialog';
import { DialogActions } from '@/components/ui/dialog-actions';
import { DeckSchedule } from '@/components/student/deck-schedule';
import { DeckCsv, DeckForecast } from '@/components/student/deck-tools';
import { FormField } from '@/components/ui/form-field';
import { SelectField } from '@/components/ui/select-field';
import { Input } from '@/components/ui/input';
import { Spinner } from '@/components/ui/spinner';
import { Textarea } from '@/components/ui/textarea';
import {
  type CardDifficulty,
  type FlashcardDeck,
  useCreateCard,
  useCreateDeck,
  useDeckCards,
  useDeleteCard,
  useDeleteDeck,
} from '@/hooks/useStudyTools';

export function NewDeckDialog() {
  const [open, setOpen] = useState(false);
  const [title, setTitle] = useState('');
  const [subject, setSubject] = useState('');
  const createDeck = useCreateDeck();

  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (!title.trim()) return;
    createDeck.mutate(
      { title: title.trim(), subject: subject.trim() || undefined },
      {
        onSuccess: () => {
          setTitle('');
          setSubject('');
          setOpen(false);
        },
      },
    );
  };

  return (
    <Dialog open={open} onOpenChange={setOpen}>
      <DialogTrigger asChild>
        <Button variant="outline" size="sm">
          <Plus aria-hidden="true" />
          Nov komplet
        </Button>
      </DialogTrigger>
      <DialogContent>
        <form onSubmit={submit} className="space-y-4">
          <DialogHeader>
            <DialogTitle>Nov komplet kartic</DialogTitle>
            <DialogDescription>Komplet združuje kartice ene snovi.</DialogDescription>
          </DialogHeader>
          <FormField id="deck-title" label="Naslov">
            <Input value={title} onChange={(e) => setTitle(e.target.value)} />
          </FormField>
          <FormField id="deck-subject" label="Predmet">
            <Input
              value={subject}
              placeholder="General"
              onChange={(e) => setSubject(e.target.value)}
            />
          </FormField>
          <DialogActions
            cancelText={null}
            submitText="Ustvari komplet"
            pending={createDeck.isPending}
            disabled={!title.trim()}
            error={createDeck.error?.message}
          />
        </form>
      </DialogContent>
    </Dialog>
  );
}

const DIFFICULTIES: { value: CardDifficulty; label: string }[] = [
  { value: 'easy', label: 'Enostavno' },
  { value: 'medium', label: 'Srednje' },
  { value: 'hard', label: 'Težko' },
];

export function DeckEditor({ deck }: { deck: FlashcardDeck }) {
  const [open, setOpen] = useState(false);
  return (
    <Dialog open={open} onOpenChange={setOpen}>
      <DialogTrigger asChild>
        <Button variant="outline" size="sm" aria-label={`Uredi kartice: ${deck.title}`}>
          <Pencil aria-hidden="true" />
          Uredi
        </Button>
      </DialogTrigger>
      <DialogContent className="max-h-[90vh] overflow-y-auto sm:max-w-xl">
        <DialogHeader>
          <DialogTitle>{deck.title}</DialogTitle>
          <DialogDescription>Dodajte, preglejte ali odstranite kartice kompleta.</DialogDescription>
        </DialogHeader>
        {open && <DeckCards deck={deck} onDeckDeleted={() => setOpen(false)} />}
      </DialogContent>
    </Dialog>
  );
}

function DeckCards({ deck, onDeckDeleted }: { deck: FlashcardDeck; onDeckDeleted: () => void }) {
  const cards = useDeckCards(deck.id);
  const createCard = useCreateCard(deck.id);
  const deleteCard = useDeleteCard();
  const deleteDeck = useDeleteDeck();
  const [front, setFront] = useState('');
  const [back, setBack] = useState('');
  const [difficulty, setDifficulty] = useState<CardDifficulty>('medium');

  const add = (event: FormEvent) => {
    event.preventDefault();
    if (!front.trim() || !back.trim()) return;
    createCard.mutate(
      { front: front.trim(), back: back.trim(), difficulty },
      {
        onSuccess: () => {
          setFront('');
          setBack('');
        },
      },
    );
  };

  return (
    <div className="space-y-4">
      <form onSubmit={add} className="space-y-3 rounded-lg border p-3">
        <FormField id="card-front" label="Vprašanje (sprednja stran)">
          <Textarea rows={2} value={front} onChange={(e) => setFront(e.target.value)} />
        </FormField>
        <FormField id="card-back" label="Odgovor (zadnja stran)">
          <Textarea rows={2} value={back} onChange={(e) => setBack(e.target.value)} />
        </FormField>
        <div className="flex flex-wrap items-end gap-2">
          <SelectField
            id="card-difficulty"
            label="Težavnost"
            controlClassName="w-36"
            value={difficulty}
            onChange={(value) => setDifficulty(value as CardDifficulty)}
            options={DIFFICULTIES}
          />
          <Button type="submit" disabled={!front.trim() || !back.trim() || createCard.isPending}>
            {createCard.isPending ? <Spinner /> : <Plus aria-hidden="true" />}
            Dodaj kartico
          </Button>
        </div>
        {createCard.isError && (
          <Alert variant="destructive">
            <AlertDescription>{createCard.error.message}</AlertDescription>
          </Alert>
        )}
      </form>

      {cards.isLoading ? (
        <div className="flex justify-center py-4">
          <Spinner />
        </div>
      ) : cards.isError ? (
        <p className="text-sm text-destructive">Kartic ni bilo mogoče naložiti.</p>
      ) : !cards.data?.length ? (
        <p className="text-center text-sm text-muted-foreground">Komplet še nima kartic.</p>
      ) : (
        <ul className="divide-y rounded-lg border" aria-label="Kartice kompleta">
          {cards.data.map((card) => (
            <li key={card.id} className="flex items-start justify-between gap-3 p-3">
              <div className="min-w-0 text-sm">
                <p className="font-medium break-words">{card.front}</p>
                <p className="break-words text-muted-foreground">{card.back}</p>
              </div>
              <Button
                variant="ghost"
                size="icon"
                aria-label={`Izbriši kartico: ${card.front}`}
                disabled={deleteCard.isPending}
                onClick={() => deleteCard.mutate(card.id)}
              >
                <Trash2 aria-hidden="true" />
              </Button>
            </li>
          ))}
        </ul>
      )}

      <DeckForecast deckId={deck.id} />
      <DeckCsv deckId={deck.id} />
      <DeckSchedule deckId={deck.id} />

      <div className="flex justify-end border-t pt-3">
        <Button
          variant="ghost"
          size="sm"
          className="text-destructive"
          disabled={deleteDeck.isPending}
          onClick={() => {
            if (window.confirm(`Izbrišem komplet »${deck.title}« z vsemi karticami?`)) {
              deleteDeck.mutate(deck.id, { onSuccess: onDeckDeleted });
            }
          }}
        >
          <Trash2 aria-hidden="true" />
          Izbriši komplet
        </Button>
      </div>
    </div>
  );
}
