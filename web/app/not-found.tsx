import { Link } from 'react-router';
import { Button } from '@/components/ui/button';

export default function NotFoundPage() {
  return (
    <main className="flex min-h-screen flex-col items-center justify-center gap-4 p-6 text-center">
      <h1 className="text-3xl font-bold tracking-tight sm:text-4xl">404 - Page Not Found</h1>
      <p className="text-muted-foreground">Could not find requested resource</p>
      <Button asChild>
        <Link to="/">Return Home</Link>
      </Button>
    </main>
  );
}
