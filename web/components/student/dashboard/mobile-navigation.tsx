import { SignOutButton } from '@/components/student/dashboard/sign-out-button';
import { ThemeToggle } from '@/components/theme-toggle';
import type { Session } from '@/lib/auth-client';
import { SIDEBAR_ITEMS } from '@/components/student/dashboard/sections';
import { cn } from '@/lib/utils';

interface MobileNavigationProps {
  activeSection: string;
  onSectionChange: (id: string) => void;
  session: Session;
}

/**
 * The narrow-screen section switcher: a scrolling row of the sections. It holds the place of the
 * full mobile navigation (menu, search, notifications), which replaces it with the same inputs.
 */
export function MobileNavigation({
  activeSection,
  onSectionChange,
  session,
}: MobileNavigationProps) {
  return (
    <div data-slot="MobileNavigation" className="border-b bg-background">
      <div className="flex items-center justify-between gap-2 px-4 pt-2 text-sm">
        <span className="font-semibold">Tavrel</span>
        <div className="flex min-w-0 items-center gap-1">
          <span className="truncate text-muted-foreground">
            {session.user.name || session.user.email}
          </span>
          <ThemeToggle />
          <SignOutButton compact />
        </div>
      </div>
      <nav aria-label="Razdelki">
        <ul className="flex gap-1 overflow-x-auto px-3 py-2 [scrollbar-width:none]">
          {SIDEBAR_ITEMS.map(({ id, label, icon: Icon }) => (
            <li key={id}>
              <button
                type="button"
                aria-current={activeSection === id ? 'page' : undefined}
                onClick={() => onSectionChange(id)}
                className={cn(
                  'flex items-center gap-1.5 rounded-full px-3 py-1.5 text-sm whitespace-nowrap transition-colors',
                  activeSection === id
                    ? 'bg-primary text-primary-foreground'
                    : 'bg-muted text-muted-foreground hover:text-foreground',
                )}
              >
                <Icon aria-hidden="true" className="size-4" />
                {label}
              </button>
            </li>
          ))}
        </ul>
      </nav>
    </div>
  );
}
