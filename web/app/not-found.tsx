import { Compass } from 'lucide-react';
import { Link } from 'react-router';
import { Button } from '@/components/ui/button';

export default function NotFoundPage() {
  return (
    <main className="flex min-h-screen flex-col items-center justify-center gap-4 bg-gradient-to-br from-blue-50 via-indigo-50 to-purple-50 p-6 text-center dark:from-slate-950 dark:via-indigo-950 dark:to-slate-900">
      <span className="mb-2 flex size-20 items-center justify-center rounded-full bg-primary/10 text-primary">
        <Compass aria-hidden="true" className="size-10" />
      </span>
      <h1 className="text-3xl font-bold tracking-tight sm:text-4xl">404 - Page Not Found</h1>
      <p className="text-muted-foreground">Could not find requested resource</p>
      <Button asChild size="lg" className="mt-2">
        <Link to="/">Return Home</Link>
      </Button>
    </main>
  );
}
