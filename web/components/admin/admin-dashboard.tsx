import { Crown, Menu, MoreHorizontal, X } from 'lucide-react';
import { type ReactNode, useRef, useState } from 'react';
import { AdminOverviewSection } from '@/components/admin/admin-overview-section';
import {
  ADMIN_SECTIONS,
  adminSwipeTarget,
  PLANNED_SECTIONS,
} from '@/components/admin/admin-sections';
import { AdminSettingsSection } from '@/components/admin/admin-settings-section';
import { AdminUsersSection } from '@/components/admin/admin-users-section';
import { GlobalSearch } from '@/components/navigation/global-search';
import { SectionBoundary } from '@/components/section-boundary';
import { useSession } from '@/components/session-provider';
import { SignOutButton } from '@/components/student/dashboard/sign-out-button';
import { useSwipe } from '@/components/student/dashboard/use-swipe';
import { ThemeToggle } from '@/components/theme-toggle';
import { Avatar, AvatarFallback } from '@/components/ui/avatar';
import { Badge } from '@/components/ui/badge';
import { Button } from '@/components/ui/button';
import { Card, CardDescription, CardHeader, CardTitle } from '@/components/ui/card';
import { cn } from '@/lib/utils';

/** The administrators' home: header, section menu (sidebar, or drawer and bottom bar) and a section. */
export function AdminDashboard({ initialSection = 'overview' }: { initialSection?: string }) {
  const { data: session } = useSession();
  const [active, setActive] = useState(initialSection);
  const [drawerOpen, setDrawerOpen] = useState(false);
  const content = useRef<HTMLDivElement>(null);
  useSwipe(content, (direction) => setActive((current) => adminSwipeTarget(current, direction)));

  const name = session?.user.name ?? '';
  const choose = (id: string) => {
    setActive(id);
    setDrawerOpen(false);
  };

  return (
    <div className="min-h-screen bg-muted/40">
      <header className="sticky top-0 z-40 border-b bg-background/90 backdrop-blur">
        <div className="flex h-16 items-center justify-between gap-3 px-4">
          <div className="flex items-center gap-2">
            <Button
              variant="ghost"
              size="icon"
              className="lg:hidden"
              aria-label="Odpri meni"
              onClick={() => setDrawerOpen(true)}
            >
              <Menu aria-hidden="true" />
            </Button>
            <Crown aria-hidden="true" className="size-6 text-yellow-500" />
            <span className="text-lg font-semibold">Admin Panel</span>
          </div>
          <div className="flex items-center gap-2">
            <GlobalSearch className="hidden md:flex" />
            <ThemeToggle />
            <Avatar className="size-9">
              <AvatarFallback className="bg-yellow-100 text-yellow-800">
                {(name.charAt(0) || 'A').toUpperCase()}
              </AvatarFallback>
            </Avatar>
            <Badge className="hidden bg-yellow-700 text-white md:inline-flex">Admin</Badge>
            <span className="hidden md:inline-flex">
              <SignOutButton />
            </span>
            <span className="md:hidden">
              <SignOutButton compact />
            </span>
          </div>
        </div>
      </header>

      <div className="flex">
        <aside className="sticky top-16 hidden h-[calc(100vh-4rem)] w-64 shrink-0 border-r bg-background lg:block">
          <div className="flex items-center gap-2 px-5 py-4">
            <Crown aria-hidden="true" className="size-5 text-yellow-500" />
            <div>
              <p className="font-semibold">Admin panel</p>
              <p className="text-xs text-muted-foreground">Popoln nadzor</p>
            </div>
          </div>
          <nav aria-label="Admin razdelki" className="px-3">
            <SectionButtons active={active} onChoose={choose} />
          </nav>
        </aside>

        <div
          ref={content}
          className="min-w-0 flex-1 p-4 pb-24 lg:p-8 lg:pb-8"
          data-testid="admin-content"
        >
          <SectionBoundary key={active}>
            <ActiveSection id={active} name={name} onChoose={choose} />
          </SectionBoundary>
        </div>
      </div>

      {drawerOpen && (
        <div className="fixed inset-0 z-50 lg:hidden">
          <button
            type="button"
            aria-label="Zapri meni"
            className="absolute inset-0 bg-black/50"
            onClick={() => setDrawerOpen(false)}
          />
          <div
            role="dialog"
            aria-label="Admin panel"
            className="absolute inset-y-0 left-0 flex w-72 flex-col bg-background shadow-xl"
          >
            <div className="flex items-start justify-between border-b p-4">
              <div>
                <p className="font-semibold">Admin panel</p>
                <p className="text-xs text-muted-foreground">Popoln nadzor sistema</p>
              </div>
              <Button
                variant="ghost"
                size="icon"
                aria-label="Zapri"
                onClick={() => setDrawerOpen(false)}
              >
                <X aria-hidden="true" />
              </Button>
            </div>
            <nav aria-label="Admin razdelki" className="flex-1 overflow-y-auto p-3">
              <SectionButtons active={active} onChoose={choose} short />
            </nav>
            <p className="border-t p-4 text-center text-xs text-muted-foreground">
              Admin Panel v1.0
            </p>
          </div>
        </div>
      )}

      <nav
        aria-label="Spodnja vrstica"
        className="fixed inset-x-0 bottom-0 z-40 grid grid-cols-6 border-t bg-background lg:hidden"
      >
        {ADMIN_SECTIONS.slice(0, 5).map(({ id, label, shortLabel, icon: Icon }) => (
          <button
            key={id}
            type="button"
            onClick={() => choose(id)}
            aria-current={active === id ? 'page' : undefined}
            className={cn(
              'flex flex-col items-center gap-0.5 py-2 text-[11px]',
              active === id ? 'text-primary' : 'text-muted-foreground',
            )}
          >
            <Icon aria-hidden="true" className="size-5" />
            {shortLabel ?? label}
          </button>
        ))}
        <button
          type="button"
          onClick={() => setDrawerOpen(true)}
          className="flex flex-col items-center gap-0.5 py-2 text-[11px] text-muted-foreground"
        >
          <MoreHorizontal aria-hidden="true" className="size-5" />
          Več
        </button>
      </nav>
    </div>
  );
}

function SectionButtons({
  active,
  onChoose,
  short = false,
}: {
  active: string;
  onChoose: (id: string) => void;
  short?: boolean;
}) {
  return (
    <ul className="space-y-1">
      {ADMIN_SECTIONS.map(({ id, label, shortLabel, icon: Icon }) => (
        <li key={id}>
          <button
            type="button"
            onClick={() => onChoose(id)}
            aria-current={active === id ? 'page' : undefined}
            className={cn(
              'flex w-full items-center gap-3 rounded-md px-3 py-2 text-sm font-medium transition-colors',
              active === id
                ? 'bg-primary text-primary-foreground'
                : 'text-muted-foreground hover:bg-accent hover:text-accent-foreground',
            )}
          >
            <Icon aria-hidden="true" className="size-4" />
            {short ? (shortLabel ?? label) : label}
          </button>
        </li>
      ))}
    </ul>
  );
}

function ActiveSection({
  id,
  name,
  onChoose,
}: {
  id: string;
  name: string;
  onChoose: (id: string) => void;
}): ReactNode {
  if (id === 'users') return <AdminUsersSection />;
  if (id === 'settings') return <AdminSettingsSection />;
  const planned = PLANNED_SECTIONS[id];
  if (planned) {
    return (
      <div className="space-y-6">
        <h1 className="text-2xl font-bold">{planned.title}</h1>
        <Card>
          <CardHeader>
            <CardTitle>{planned.card}</CardTitle>
            <CardDescription>{planned.text}</CardDescription>
          </CardHeader>
        </Card>
      </div>
    );
  }
  return <AdminOverviewSection name={name} onChoose={onChoose} />;
}
