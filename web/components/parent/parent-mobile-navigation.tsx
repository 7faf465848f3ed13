import {
  Activity,
  ClipboardList,
  LayoutDashboard,
  LogOut,
  Menu,
  MessageCircle,
  Settings,
  TrendingUp,
} from 'lucide-react';
import { useState } from 'react';
import { NotificationDropdown } from '@/components/navigation/notification-dropdown';
import { SignOutEverywhereButton } from '@/components/sign-out-everywhere-button';
import { Button } from '@/components/ui/button';
import {
  Sheet,
  SheetContent,
  SheetDescription,
  SheetHeader,
  SheetTitle,
} from '@/components/ui/sheet';
import { type Session, signOut } from '@/lib/auth-client';
import { cn } from '@/lib/utils';

export const PARENT_SECTIONS = [
  { id: 'overview', label: 'Pregled', icon: LayoutDashboard },
  { id: 'progress', label: 'Napredek', icon: TrendingUp },
  { id: 'assignments', label: 'Naloge', icon: ClipboardList },
  { id: 'activities', label: 'Aktivnosti', icon: Activity },
  { id: 'communication', label: 'Komunikacija', icon: MessageCircle },
  { id: 'settings', label: 'Nastavitve', icon: Settings },
];

interface Props {
  activeSection: string;
  onSectionChange: (id: string) => void;
  session: Session;
}

/** The parent portal's phone navigation: top bar with menu and bell, bottom bar of five sections. */
export function ParentMobileNavigation({ activeSection, onSectionChange, session }: Props) {
  const [open, setOpen] = useState(false);
  const name = session.user.name || 'Starš';
  const choose = (id: string) => {
    onSectionChange(id);
    setOpen(false);
  };
  return (
    <div className="md:hidden">
      <div className="fixed inset-x-0 top-0 z-40 flex h-14 items-center justify-between border-b bg-background px-3">
        <Button variant="ghost" size="icon" onClick={() => setOpen(true)}>
          <Menu aria-hidden="true" />
          <span className="sr-only">Odpri meni</span>
        </Button>
        <span className="font-semibold">Staršev Portal</span>
        <NotificationDropdown />
      </div>
      <Sheet open={open} onOpenChange={setOpen}>
        <SheetContent side="left" className="flex flex-col">
          <SheetHeader>
            <SheetTitle className="flex items-center gap-3">
              <span className="flex size-10 items-center justify-center rounded-full bg-primary/10 text-primary">
                {(session.user.name?.charAt(0) || 'P').toUpperCase()}
              </span>
              <span>{name}</span>
            </SheetTitle>
            <SheetDescription>{session.user.email}</SheetDescription>
          </SheetHeader>
          <nav aria-label="Razdelki" className="flex-1 px-4">
            <ul className="space-y-1">
              {PARENT_SECTIONS.map(({ id, label, icon: Icon }) => (
                <li key={id}>
                  <button
                    type="button"
                    onClick={() => choose(id)}
                    aria-current={activeSection === id ? 'page' : undefined}
                    className={cn(
                      'flex w-full items-center gap-3 rounded-md px-3 py-2 text-sm',
                      activeSection === id
                        ? 'bg-primary text-primary-foreground'
                        : 'hover:bg-accent',
                    )}
                  >
                    <Icon aria-hidden="true" className="size-4" />
                    {label}
                  </button>
                </li>
              ))}
            </ul>
          </nav>
          <div className="space-y-2 border-t p-4">
            <Button variant="outline" className="w-full" asChild>
              <a href="/dashboard">Nazaj na dashboard</a>
            </Button>
            <Button
              variant="ghost"
              className="w-full"
              onClick={() => void signOut({ callbackUrl: '/' })}
            >
              <LogOut aria-hidden="true" />
              Odjava
            </Button>
            <SignOutEverywhereButton wide />
          </div>
        </SheetContent>
      </Sheet>
      <nav
        aria-label="Spodnja vrstica"
        className="fixed inset-x-0 bottom-0 z-40 grid grid-cols-5 border-t bg-background"
      >
        {PARENT_SECTIONS.slice(0, 5).map(({ id, label, icon: Icon }) => (
          <button
            key={id}
            type="button"
            onClick={() => choose(id)}
            aria-current={activeSection === id ? 'page' : undefined}
            className={cn(
              'flex flex-col items-center gap-0.5 py-2 text-[11px]',
              activeSection === id ? '-translate-y-0.5 text-primary' : 'text-muted-foreground',
            )}
          >
            <Icon aria-hidden="true" className="size-5" />
            {label}
            {activeSection === id && <span className="size-1 rounded-full bg-primary" />}
          </button>
        ))}
      </nav>
      <div className="h-14" aria-hidden="true" />
    </div>
  );
}
