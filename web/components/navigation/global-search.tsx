import { Search, X } from 'lucide-react';
import { useEffect, useId, useRef, useState } from 'react';
import { useNavigate } from 'react-router';
import type { SearchResult } from '@/components/navigation/search-results';
import { searchEverything } from '@/hooks/search';
import { useSession } from '@/components/session-provider';
import { Badge } from '@/components/ui/badge';
import { Button } from '@/components/ui/button';
import {
  Dialog,
  DialogContent,
  DialogDescription,
  DialogHeader,
  DialogTitle,
} from '@/components/ui/dialog';
import { Input } from '@/components/ui/input';
import { Spinner } from '@/components/ui/spinner';
import { cn } from '@/lib/utils';

const DEBOUNCE_MS = 300;

const TYPE_COLOURS: Record<SearchResult['type'], string> = {
  course: 'bg-blue-100 text-blue-800 dark:bg-blue-950 dark:text-blue-200',
  material: 'bg-green-100 text-green-800 dark:bg-green-950 dark:text-green-200',
  quiz: 'bg-purple-100 text-purple-800 dark:bg-purple-950 dark:text-purple-200',
  group: 'bg-orange-100 text-orange-800 dark:bg-orange-950 dark:text-orange-200',
  user: 'bg-gray-100 text-gray-800 dark:bg-gray-800 dark:text-gray-200',
};

// Several headers may hold a search box at once; only the newest one answers Ctrl+K.
const shortcutOwners: string[] = [];

/** The search trigger and dialog: courses, materials and groups the caller may see. */
export function GlobalSearch({ className }: { className?: string }) {
  const me = useId();
  const { data: session } = useSession();
  const role = session?.user.role;
  const navigate = useNavigate();
  const [open, setOpen] = useState(false);
  const [query, setQuery] = useState('');
  const [results, setResults] = useState<SearchResult[]>([]);
  const [loading, setLoading] = useState(false);
  const [failed, setFailed] = useState(false);
  const input = useRef<HTMLInputElement>(null);

  useEffect(() => {
    shortcutOwners.push(me);
    const onKey = (event: KeyboardEvent) => {
      if (shortcutOwners[shortcutOwners.length - 1] !== me) return;
      if ((event.ctrlKey || event.metaKey) && event.key.toLowerCase() === 'k') {
        event.preventDefault();
        setOpen(true);
      }
    };
    document.addEventListener('keydown', onKey);
    return () => {
      document.removeEventListener('keydown', onKey);
      shortcutOwners.splice(shortcutOwners.indexOf(me), 1);
    };
  }, [me]);

  useEffect(() => {
    const trimmed = query.trim();
    if (!trimmed) {
      setResults([]);
      setLoading(false);
      setFailed(false);
      return;
    }
    const controller = new AbortController();
    const timer = window.setTimeout(() => {
      setLoading(true);
      setFailed(false);
      searchEverything(role, trimmed, controller.signal)
        .then(setResults)
        .catch((error: unknown) => {
          if (controller.signal.aborted) return;
          console.error('Search failed:', error);
          setResults([]);
          setFailed(true);
        })
        .finally(() => {
          if (!controller.signal.aborted) setLoading(false);
        });
    }, DEBOUNCE_MS);
    return () => {
      window.clearTimeout(timer);
      controller.abort();
    };
  }, [query, role]);

  const clear = () => {
    setQuery('');
    setResults([]);
  };
  const choose = (result: SearchResult) => {
    setOpen(false);
    clear();
    void navigate(result.url);
  };

  return (
    <>
      <Button
        variant="outline"
        className={cn('justify-start gap-2 text-muted-foreground sm:w-56', className)}
        onClick={() => setOpen(true)}
      >
        <Search aria-hidden="true" />
        <span className="hidden lg:inline">Search...</span>
        <span className="lg:hidden">Search</span>
        <kbd className="ml-auto hidden rounded border bg-muted px-1.5 text-[10px] font-medium sm:inline">
          ⌘K
        </kbd>
      </Button>
      <Dialog
        open={open}
        onOpenChange={(next) => {
          setOpen(next);
        }}
      >
        <DialogContent
          className="sm:max-w-xl"
          onOpenAutoFocus={(event) => {
            event.preventDefault();
            input.current?.focus();
          }}
          onEscapeKeyDown={clear}
        >
          <DialogHeader>
            <DialogTitle>Global Search</DialogTitle>
            <DialogDescription className="sr-only">
              Search courses, materials and groups
            </DialogDescription>
          </DialogHeader>
          <div className="relative">
            <Search
              aria-hidden="true"
              className="absolute top-2.5 left-3 size-4 text-muted-foreground"
            />
            <Input
              ref={input}
              aria-label="Search"
              placeholder="Search courses, materials, groups..."
              className="pr-9 pl-9"
              value={query}
              onChange={(event) => setQuery(event.target.value)}
            />
            {query && (
              <button
                type="button"
                aria-label="Clear search"
                className="absolute top-2.5 right-3 text-muted-foreground hover:text-foreground"
                onClick={clear}
              >
                <X aria-hidden="true" className="size-4" />
              </button>
            )}
          </div>
          <div className="max-h-96 overflow-y-auto" aria-live="polite">
            {loading ? (
              <p className="flex items-center justify-center gap-2 py-6 text-sm text-muted-foreground">
                <Spinner /> Searching...
              </p>
            ) : failed ? (
              <p className="py-6 text-center text-sm text-destructive">
                Search failed. Please try again.
              </p>
            ) : query.trim() && results.length === 0 ? (
              <p className="py-6 text-center text-sm text-muted-foreground">
                No results found for "{query}"
              </p>
            ) : (
              <ul className="space-y-1" aria-label="Search results">
                {results.map((result) => (
                  <li key={`${result.type}-${result.id}`}>
                    <button
                      type="button"
                      onClick={() => choose(result)}
                      className="w-full rounded-md p-3 text-left hover:bg-accent focus-visible:bg-accent focus-visible:outline-none"
                    >
                      <div className="flex items-center justify-between gap-2">
                        <span className="truncate font-medium">{result.title}</span>
                        <Badge className={cn('border-transparent', TYPE_COLOURS[result.type])}>
                          {result.type}
                        </Badge>
                      </div>
                      <p className="line-clamp-2 text-sm text-muted-foreground">
                        {result.description}
                      </p>
                      {result.tags && result.tags.length > 0 && (
                        <div className="mt-1 flex flex-wrap gap-1">
                          {result.tags.slice(0, 3).map((tag) => (
                            <Badge key={tag} variant="outline" className="text-xs">
                              {tag}
                            </Badge>
                          ))}
                        </div>
                      )}
                    </button>
                  </li>
                ))}
              </ul>
            )}
          </div>
        </DialogContent>
      </Dialog>
    </>
  );
}
