import {
  Activity,
  AlertTriangle,
  BarChart3,
  BookOpen,
  Clock,
  Database,
  HardDrive,
  RefreshCw,
  Settings,
  Shield,
  Users,
} from 'lucide-react';
import { formatBytes, formatUptime } from '@/components/admin/admin-sections';
import { Alert, AlertDescription, AlertTitle } from '@/components/ui/alert';
import { Button } from '@/components/ui/button';
import { Card, CardContent, CardDescription, CardHeader, CardTitle } from '@/components/ui/card';
import { Skeleton } from '@/components/ui/skeleton';
import { useAdminStats } from '@/hooks/useAdmin';
import { cn } from '@/lib/utils';

const SHORTCUTS = [
  {
    title: 'Upravljanje uporabnikov',
    description: 'CRUD operacije za vse uporabnike',
    colour: 'text-blue-600 bg-blue-100 dark:bg-blue-950',
    target: 'users',
    icon: Users,
  },
  {
    title: 'Konfiguracija baze',
    description: 'Nastavi tip baze in povezave',
    colour: 'text-green-600 bg-green-100 dark:bg-green-950',
    target: 'database',
    icon: Database,
  },
  {
    title: 'Sistemske nastavitve',
    description: 'Self-registration, email, varnost',
    colour: 'text-purple-600 bg-purple-100 dark:bg-purple-950',
    target: 'settings',
    icon: Settings,
  },
  {
    title: 'Analitika sistema',
    description: 'Statistika in poročila',
    colour: 'text-orange-600 bg-orange-100 dark:bg-orange-950',
    target: 'analytics',
    icon: BarChart3,
  },
  {
    title: 'Migracije',
    description: 'Export/import konfiguracije',
    colour: 'text-red-600 bg-red-100 dark:bg-red-950',
    target: 'migrations',
    icon: RefreshCw,
  },
  {
    title: 'Varnostni pregled',
    description: 'Audit log in varnostne nastavitve',
    colour: 'text-red-600 bg-red-100 dark:bg-red-950',
    target: 'security',
    icon: Shield,
  },
];

/** The overview: the server's real figures, shortcuts into the sections and the switch reminder. */
export function AdminOverviewSection({
  name,
  onChoose,
}: {
  name: string;
  onChoose: (id: string) => void;
}) {
  const stats = useAdminStats();
  const figure = (value: string | number | undefined) =>
    stats.isPending ? <Skeleton className="h-7 w-16" /> : stats.isError ? '—' : value;

  return (
    <div className="space-y-6">
      <div>
        <h1 className="text-2xl font-bold">Admin pregled</h1>
        <p className="text-muted-foreground">
          Dobrodošli v admin panel, {name}! Tukaj imate popoln nadzor nad sistemom.
        </p>
      </div>

      {stats.isError && (
        <Alert variant="destructive">
          <AlertTriangle aria-hidden="true" />
          <AlertTitle>Statistike ni bilo mogoče naložiti</AlertTitle>
          <AlertDescription>
            {stats.error.message}
            <Button size="sm" variant="outline" onClick={() => void stats.refetch()}>
              Poskusi znova
            </Button>
          </AlertDescription>
        </Alert>
      )}

      <div className="grid gap-4 sm:grid-cols-3">
        <StatusCard
          title="Status sistema"
          icon={Activity}
          colour="text-green-700 dark:text-green-400"
        >
          Online
        </StatusCard>
        <StatusCard title="Uptime" icon={Clock} colour="text-blue-700 dark:text-blue-400">
          {figure(stats.data && formatUptime(stats.data.uptimeSeconds))}
        </StatusCard>
        <StatusCard
          title="Zadnja varnostna kopija"
          icon={HardDrive}
          colour="text-orange-700 dark:text-orange-400"
        >
          {figure(
            stats.data &&
              (stats.data.lastBackup
                ? new Date(stats.data.lastBackup).toLocaleString('sl-SI')
                : 'Ni varnostnih kopij'),
          )}
        </StatusCard>
      </div>

      <div className="grid grid-cols-2 gap-4 lg:grid-cols-4">
        <FigureCard title="Skupaj uporabnikov" icon={Users}>
          {figure(stats.data?.users.total)}
        </FigureCard>
        <FigureCard title="Aktivni uporabniki" icon={Activity} note="Prijavljeni v zadnjih 30 dneh">
          {figure(stats.data?.users.activeLast30Days)}
        </FigureCard>
        <FigureCard title="Tečaji" icon={BookOpen}>
          {figure(stats.data?.courses)}
        </FigureCard>
        <FigureCard title="Velikost baze" icon={Database}>
          {figure(stats.data && formatBytes(stats.data.storeBytes))}
        </FigureCard>
      </div>

      <div className="grid gap-4 sm:grid-cols-2 lg:grid-cols-3">
        {SHORTCUTS.map(({ title, description, colour, target, icon: Icon }) => (
          <button
            key={title}
            type="button"
            onClick={() => onChoose(target)}
            className="rounded-xl text-left focus-visible:ring-2 focus-visible:ring-ring focus-visible:outline-none"
          >
            <Card className="h-full transition-shadow hover:shadow-md">
              <CardHeader>
                <span
                  className={cn('mb-2 flex size-10 items-center justify-center rounded-lg', colour)}
                >
                  <Icon aria-hidden="true" className="size-5" />
                </span>
                <CardTitle className="text-base">{title}</CardTitle>
                <CardDescription>{description}</CardDescription>
              </CardHeader>
            </Card>
          </button>
        ))}
      </div>

      <Alert className="border-yellow-300 bg-yellow-50 text-yellow-900 dark:border-yellow-800 dark:bg-yellow-950 dark:text-yellow-100">
        <AlertTriangle aria-hidden="true" />
        <AlertTitle>Varnostno opozorilo</AlertTitle>
        <AlertDescription className="text-yellow-900 dark:text-yellow-100">
          Admin panel je omogočen. Ko končate, ga onemogočite z ukazom{' '}
          <code>rm .admin/.enabled</code> v delovni mapi strežnika.
        </AlertDescription>
      </Alert>
    </div>
  );
}

function StatusCard({
  title,
  icon: Icon,
  colour,
  children,
}: {
  title: string;
  icon: typeof Activity;
  colour: string;
  children: React.ReactNode;
}) {
  return (
    <Card>
      <CardContent className="flex items-center gap-3">
        <Icon aria-hidden="true" className={cn('size-8', colour)} />
        <div>
          <p className="text-sm text-muted-foreground">{title}</p>
          <div className={cn('text-lg font-semibold', colour)}>{children}</div>
        </div>
      </CardContent>
    </Card>
  );
}

function FigureCard({
  title,
  icon: Icon,
  note,
  children,
}: {
  title: string;
  icon: typeof Activity;
  note?: string;
  children: React.ReactNode;
}) {
  return (
    <Card className="gap-2">
      <CardHeader className="flex flex-row items-center justify-between">
        <CardTitle className="text-sm font-medium">{title}</CardTitle>
        <Icon aria-hidden="true" className="size-4 text-muted-foreground" />
      </CardHeader>
      <CardContent>
        <div className="text-2xl font-bold">{children}</div>
        {note && <p className="text-xs text-muted-foreground">{note}</p>}
      </CardContent>
    </Card>
  );
}
