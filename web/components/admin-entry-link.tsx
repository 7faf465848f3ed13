import { Crown } from 'lucide-react';
import { Link } from 'react-router';
import { useSession } from '@/components/session-provider';
import { Button } from '@/components/ui/button';

/** The administrators' way into the administration area from any dashboard they land on. */
export function AdminEntryLink() {
  const { data: session } = useSession();
  if (session?.user.role !== 'ADMIN') return null;
  return (
    <Button asChild variant="outline" size="sm">
      <Link to="/admin">
        <Crown aria-hidden="true" />
        <span className="hidden sm:inline">Administracija</span>
        <span className="sr-only sm:hidden">Administracija</span>
      </Link>
    </Button>
  );
}
