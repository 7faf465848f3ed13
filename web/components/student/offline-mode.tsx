import {
  AlertTriangle,
  CheckCircle2,
  Download,
  HardDrive,
  Monitor,
  RefreshCw,
  Trash2,
  Wifi,
  WifiOff,
  XCircle,
} from 'lucide-react';
import { useEffect, useState } from 'react';
import {
  type CacheItem,
  clearAllCaches,
  formatFileSize,
  sampleCacheItems,
  totalSize,
} from '@/components/student/offline-cache';
import { Alert, AlertDescription, AlertTitle } from '@/components/ui/alert';
import { Badge } from '@/components/ui/badge';
import { Button } from '@/components/ui/button';
import { Card, CardContent, CardDescription, CardHeader, CardTitle } from '@/components/ui/card';
import { Spinner } from '@/components/ui/spinner';
import { registerServiceWorker } from '@/lib/service-worker';
import { useOnline } from '@/lib/use-online';
import { useQueuedCount, useSyncNow } from '@/hooks/useOfflineQueue';
import type { FlushResult } from '@/lib/offline-queue';
import { cn } from '@/lib/utils';

interface InstallPromptEvent extends Event {
  prompt: () => Promise<void>;
  userChoice: Promise<unknown>;
}

const TYPE_COLOURS: Record<CacheItem['type'], string> = {
  page: 'bg-blue-100 text-blue-800 dark:bg-blue-950 dark:text-blue-300',
  asset: 'bg-green-100 text-green-800 dark:bg-green-950 dark:text-green-300',
  data: 'bg-purple-100 text-purple-800 dark:bg-purple-950 dark:text-purple-300',
};

const AVAILABLE_OFFLINE = [
  'View cached materials',
  'Take saved quizzes',
  'Access study planner',
  'View progress reports',
];
const REQUIRES_CONNECTION = [
  'Submit quiz answers',
  'Download new materials',
  'Real-time chat',
  'Sync progress',
];

/** Connection state, the service worker that keeps the app shell, installation and the cache list. */
export function OfflineMode({ className }: { className?: string }) {
  const isOnline = useOnline();
  const [items, setItems] = useState<CacheItem[]>(() => sampleCacheItems());
  const [lastSync, setLastSync] = useState<Date | null>(null);
  const [syncing, setSyncing] = useState(false);
  const [syncOutcome, setSyncOutcome] = useState<string | null>(null);
  const sync = useSyncNow();
  const pendingChanges = useQueuedCount();
  const [installEvent, setInstallEvent] = useState<InstallPromptEvent | null>(null);
  const [showInstall, setShowInstall] = useState(false);
  const [installing, setInstalling] = useState(false);

  useEffect(() => {
    if ('serviceWorker' in navigator) {
      registerServiceWorker()
        .then((registration) => console.log('SW registered: ', registration))
        .catch((error: unknown) => console.log('SW registration failed: ', error));
    }
    const onInstallPrompt = (event: Event) => {
      event.preventDefault();
      setInstallEvent(event as InstallPromptEvent);
      setShowInstall(true);
    };
    window.addEventListener('beforeinstallprompt', onInstallPrompt);
    return () => window.removeEventListener('beforeinstallprompt', onInstallPrompt);
  }, []);

  // Sends the study actions made offline, then reloads the shown data.
  const syncNow = async () => {
    setSyncing(true);
    try {
      setSyncOutcome(describeSync(await sync()));
      setLastSync(new Date());
    } catch (error) {
      console.error('Sync failed:', error);
      setSyncOutcome('Sync failed. Try again when the connection is stable.');
    } finally {
      setSyncing(false);
    }
  };

  const install = async () => {
    if (!installEvent) return;
    setInstalling(true);
    try {
      await installEvent.prompt();
      await installEvent.userChoice;
      setInstallEvent(null);
      setShowInstall(false);
    } catch (error) {
      console.error('Install failed:', error);
    } finally {
      setInstalling(false);
    }
  };

  const clearCache = async () => {
    try {
      await clearAllCaches();
    } catch (error) {
      console.error('Failed to clear caches:', error);
    }
    setItems([]);
  };

  const cacheSize = totalSize(items);

  return (
    <div className={cn('space-y-4', className)} data-testid="offline-mode">
      <div className="flex flex-wrap items-center justify-between gap-2">
        <h3 className="flex items-center gap-2 text-lg font-semibold">
          {isOnline ? (
            <Wifi aria-hidden="true" className="size-5 text-green-600" />
          ) : (
            <WifiOff aria-hidden="true" className="size-5 text-red-600" />
          )}
          Offline Mode
        </h3>
        <div className="flex items-center gap-2">
          <Badge variant={isOnline ? 'secondary' : 'destructive'} data-testid="online-badge">
            {isOnline ? 'Online' : 'Offline'}
          </Badge>
          {lastSync && (
            <span className="text-xs text-muted-foreground">
              Last sync: {lastSync.toLocaleTimeString()}
            </span>
          )}
        </div>
      </div>

      <Card className="gap-3 py-4">
        <CardHeader className="px-4">
          <CardTitle className="text-base">Connection Status</CardTitle>
        </CardHeader>
        <CardContent className="grid gap-3 px-4 sm:grid-cols-3">
          <div className="rounded-lg border p-3">
            <p className="text-sm font-medium">{isOnline ? 'Connected' : 'Offline'}</p>
            <p className="text-xs text-muted-foreground">
              {isOnline ? 'All features available' : 'Limited functionality'}
            </p>
          </div>
          <div className="rounded-lg border p-3">
            <p className="text-xs text-muted-foreground">Cache Size</p>
            <p className="text-sm font-medium">{formatFileSize(cacheSize)}</p>
          </div>
          <div className="rounded-lg border p-3">
            <p className="text-xs text-muted-foreground">Sync Status</p>
            <p className="text-sm font-medium" data-testid="sync-status">
              {pendingChanges === 0 ? 'All synced' : `${pendingChanges} changes waiting`}
            </p>
          </div>
        </CardContent>
      </Card>

      {!isOnline && (
        <Alert>
          <AlertTriangle aria-hidden="true" />
          <AlertTitle>You&apos;re offline</AlertTitle>
          <AlertDescription>
            You can continue using cached content and data. Changes will sync when you&apos;re back
            online.
          </AlertDescription>
        </Alert>
      )}

      {showInstall && installEvent && (
        <Card className="gap-3 border-primary/40 py-4">
          <CardHeader className="px-4">
            <CardTitle className="flex items-center gap-2 text-base">
              <Download aria-hidden="true" className="size-4" />
              Install App
            </CardTitle>
            <CardDescription>
              <span className="block font-medium text-foreground">Install Tavrel</span>
              Get the full offline experience with app installation
            </CardDescription>
          </CardHeader>
          <CardContent className="flex justify-end gap-2 px-4">
            <Button variant="outline" onClick={() => setShowInstall(false)}>
              Later
            </Button>
            <Button disabled={installing} onClick={() => void install()}>
              {installing && <Spinner />}
              Install
            </Button>
          </CardContent>
        </Card>
      )}

      <Card className="gap-3 py-4">
        <CardHeader className="flex flex-row items-center justify-between px-4">
          <CardTitle className="flex items-center gap-2 text-base">
            <HardDrive aria-hidden="true" className="size-4" />
            Cache Management
          </CardTitle>
          <Button variant="outline" size="sm" onClick={() => void clearCache()}>
            <Trash2 aria-hidden="true" />
            Clear Cache
          </Button>
        </CardHeader>
        <CardContent className="space-y-3 px-4">
          <div className="flex justify-between text-sm">
            <span>Total cached: {formatFileSize(cacheSize)}</span>
            <span className="text-muted-foreground" data-testid="cache-count">
              {items.length} items
            </span>
          </div>
          {items.length > 0 && (
            <ul className="divide-y rounded-lg border">
              {items.slice(0, 5).map((item) => (
                <li key={item.url} className="flex items-center gap-2 p-2 text-sm">
                  <span className="min-w-0 flex-1 truncate font-mono text-xs">{item.url}</span>
                  <Badge
                    variant="outline"
                    className={cn('border-transparent', TYPE_COLOURS[item.type])}
                  >
                    {item.type}
                  </Badge>
                  <span className="w-16 text-right tabular-nums">{formatFileSize(item.size)}</span>
                  <span className="hidden w-20 text-right text-xs text-muted-foreground sm:inline">
                    {item.lastAccessed.toLocaleTimeString([], {
                      hour: '2-digit',
                      minute: '2-digit',
                    })}
                  </span>
                </li>
              ))}
            </ul>
          )}
          {items.length > 5 && (
            <Button variant="ghost" size="sm" className="w-full">
              View all {items.length} items
            </Button>
          )}
        </CardContent>
      </Card>

      <Card className="gap-3 py-4">
        <CardHeader className="px-4">
          <CardTitle className="text-base">Synchronization</CardTitle>
        </CardHeader>
        <CardContent className="flex flex-wrap gap-2 px-4">
          <Button disabled={!isOnline || syncing} onClick={() => void syncNow()}>
            {syncing ? <Spinner /> : <RefreshCw aria-hidden="true" />}
            {syncing ? 'Syncing...' : 'Sync Now'}
          </Button>
          <Button variant="outline" disabled={!isOnline}>
            <Monitor aria-hidden="true" />
            Sync to Desktop
          </Button>
          {syncOutcome && (
            <p
              role="status"
              className="w-full text-sm text-muted-foreground"
              data-testid="sync-outcome"
            >
              {syncOutcome}
            </p>
          )}
        </CardContent>
      </Card>

      <Card className="gap-3 py-4">
        <CardHeader className="px-4">
          <CardTitle className="text-base">Offline Features</CardTitle>
        </CardHeader>
        <CardContent className="grid gap-4 px-4 sm:grid-cols-2">
          <FeatureList title="Available Offline" items={AVAILABLE_OFFLINE} available />
          <FeatureList title="Requires Connection" items={REQUIRES_CONNECTION} />
        </CardContent>
      </Card>
    </div>
  );
}

/** What a synchronisation did, in one line. */
export function describeSync({ sent, dropped, left }: FlushResult): string {
  if (sent + dropped + left === 0) return 'Nothing needed syncing: no changes were waiting.';
  const parts: string[] = [];
  if (sent) parts.push(`Sent ${sent} ${sent === 1 ? 'change' : 'changes'} made offline.`);
  if (dropped) parts.push(`${dropped} refused by the server (no longer valid).`);
  if (left) parts.push(`${left} still waiting for the connection.`);
  return parts.join(' ');
}

function FeatureList({
  title,
  items,
  available = false,
}: {
  title: string;
  items: string[];
  available?: boolean;
}) {
  const Icon = available ? CheckCircle2 : XCircle;
  return (
    <div>
      <h4 className="mb-2 text-sm font-medium">{title}</h4>
      <ul className="space-y-1 text-sm">
        {items.map((item) => (
          <li key={item} className="flex items-center gap-2">
            <Icon
              aria-hidden="true"
              className={cn('size-4', available ? 'text-green-600' : 'text-muted-foreground')}
            />
            {item}
          </li>
        ))}
      </ul>
    </div>
  );
}
