import { formatDistanceToNow } from 'date-fns';
import { sl } from 'date-fns/locale';
import { Bell, Check, X } from 'lucide-react';
import { Popover } from 'radix-ui';
import { useId, useState } from 'react';
import { useSession } from '@/components/session-provider';
import { Button } from '@/components/ui/button';
import {
  useClearNotifications,
  useMarkAllNotificationsRead,
  useMarkNotificationRead,
  useRemoveNotification,
  useServerNotifications,
} from '@/hooks/useNotifications';
import { type NotificationType, useNotificationStore } from '@/lib/notifications';
import { cn } from '@/lib/utils';

const ICONS: Record<NotificationType, string> = {
  success: '✅',
  warning: '⚠️',
  error: '❌',
  info: 'ℹ️',
};

/** The unread badge: hidden at 0, "9+" above 9. */
export function unreadBadge(count: number): string | null {
  if (count <= 0) return null;
  return count > 9 ? '9+' : String(count);
}

interface Entry {
  key: string;
  id: string;
  fromServer: boolean;
  type: NotificationType;
  title: string;
  message: string;
  time: Date;
  read: boolean;
  actionUrl?: string | null;
  actionText?: string | null;
}

/** The bell with the panel "Obvestila": the server's notifications and this browser's, newest first. */
export function NotificationDropdown() {
  const { data: session } = useSession();
  const server = useServerNotifications(!!session);
  const local = useNotificationStore();
  const markRead = useMarkNotificationRead();
  const markAll = useMarkAllNotificationsRead();
  const remove = useRemoveNotification();
  const clear = useClearNotifications();
  const [open, setOpen] = useState(false);
  const titleId = useId();

  const entries: Entry[] = [
    ...(server.data ?? []).map((n) => ({
      key: `s-${n.id}`,
      id: n.id,
      fromServer: true,
      type: n.type,
      title: n.title,
      message: n.message,
      time: new Date(n.createdAt),
      read: n.read,
      actionUrl: n.actionUrl,
      actionText: n.actionText,
    })),
    ...local.notifications.map((n) => ({
      key: `l-${n.id}`,
      id: n.id,
      fromServer: false,
      type: n.type,
      title: n.title,
      message: n.message,
      time: new Date(n.timestamp),
      read: n.read,
      actionUrl: n.actionUrl,
      actionText: n.actionText,
    })),
  ].sort((a, b) => b.time.getTime() - a.time.getTime());

  const unread = (server.data ?? []).filter((n) => !n.read).length + Math.max(0, local.unreadCount);
  const badge = unreadBadge(unread);

  const onMarkRead = (entry: Entry) =>
    entry.fromServer ? markRead.mutate(entry.id) : local.markAsRead(entry.id);
  const onRemove = (entry: Entry) =>
    entry.fromServer ? remove.mutate(entry.id) : local.removeNotification(entry.id);

  return (
    <Popover.Root open={open} onOpenChange={setOpen}>
      <Popover.Trigger asChild>
        <Button variant="ghost" size="icon" className="relative" aria-label="Obvestila">
          <Bell aria-hidden="true" />
          {badge && (
            <span
              data-testid="unread-badge"
              className="absolute -top-0.5 -right-0.5 flex h-4 min-w-4 items-center justify-center rounded-full bg-destructive-solid px-1 text-[10px] font-bold text-white"
            >
              {badge}
            </span>
          )}
        </Button>
      </Popover.Trigger>
      <Popover.Portal>
        <Popover.Content
          aria-labelledby={titleId}
          align="end"
          sideOffset={8}
          className="z-50 w-[min(24rem,calc(100vw-1rem))] rounded-lg border bg-popover text-popover-foreground shadow-lg"
        >
          <div className="flex items-center justify-between gap-2 border-b px-4 py-3">
            <h2 id={titleId} className="font-semibold">
              Obvestila
            </h2>
            <div className="flex gap-1">
              {unread > 0 && (
                <Button
                  variant="ghost"
                  size="sm"
                  onClick={() => {
                    local.markAllAsRead();
                    if (server.data?.some((n) => !n.read)) markAll.mutate();
                  }}
                >
                  Označi vse
                </Button>
              )}
              {entries.length > 0 && (
                <Button
                  variant="ghost"
                  size="sm"
                  onClick={() => {
                    local.clearAll();
                    if (server.data?.length) clear.mutate();
                  }}
                >
                  Počisti vse
                </Button>
              )}
            </div>
          </div>
          {server.isError && (
            <p role="alert" className="border-b px-4 py-2 text-xs text-destructive">
              Obvestil s strežnika ni bilo mogoče naložiti.
            </p>
          )}
          {entries.length === 0 ? (
            <p className="px-4 py-8 text-center text-sm text-muted-foreground">Ni obvestil</p>
          ) : (
            <ul className="max-h-96 overflow-y-auto" aria-label="Obvestila">
              {entries.map((entry) => (
                <li
                  key={entry.key}
                  className={cn(
                    'border-b px-4 py-3 last:border-b-0',
                    !entry.read && 'bg-primary/5',
                  )}
                >
                  <div className="flex items-start gap-2">
                    <span aria-hidden="true">{ICONS[entry.type] ?? ICONS.info}</span>
                    <div className="min-w-0 flex-1">
                      <div className="flex items-center gap-2">
                        <p className="truncate text-sm font-medium">{entry.title}</p>
                        {!entry.read && (
                          <span className="size-2 shrink-0 rounded-full bg-primary">
                            <span className="sr-only">Neprebrano</span>
                          </span>
                        )}
                      </div>
                      <p className="line-clamp-2 text-sm text-muted-foreground">{entry.message}</p>
                      <p className="mt-1 text-xs text-muted-foreground">
                        {formatDistanceToNow(entry.time, { addSuffix: true, locale: sl })}
                      </p>
                      {entry.actionUrl && entry.actionText && (
                        <ActionButton
                          url={entry.actionUrl}
                          text={entry.actionText}
                          onOpen={() => setOpen(false)}
                        />
                      )}
                    </div>
                    <div className="flex shrink-0 gap-1">
                      {!entry.read && (
                        <Button
                          variant="ghost"
                          size="icon"
                          className="size-7"
                          aria-label="Označi kot prebrano"
                          onClick={() => onMarkRead(entry)}
                        >
                          <Check aria-hidden="true" />
                        </Button>
                      )}
                      <Button
                        variant="ghost"
                        size="icon"
                        className="size-7"
                        aria-label="Odstrani obvestilo"
                        onClick={() => onRemove(entry)}
                      >
                        <X aria-hidden="true" />
                      </Button>
                    </div>
                  </div>
                </li>
              ))}
            </ul>
          )}
        </Popover.Content>
      </Popover.Portal>
    </Popover.Root>
  );
}

/** Opens the notification's page with a full load and closes the panel. */
function ActionButton({ url, text, onOpen }: { url: string; text: string; onOpen: () => void }) {
  return (
    <Button
      variant="link"
      size="sm"
      className="h-auto px-0"
      onClick={() => {
        onOpen();
        window.location.assign(url);
      }}
    >
      {text}
    </Button>
  );
}
