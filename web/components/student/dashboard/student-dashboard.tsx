import { GraduationCap } from 'lucide-react';
import { useRef, useState } from 'react';
import { Navigate, useSearchParams } from 'react-router';
import { AdminEntryLink } from '@/components/admin-entry-link';
import { PageLoading } from '@/components/page-loading';
import { useSession } from '@/components/session-provider';
import { MobileNavigation } from '@/components/student/dashboard/mobile-navigation';
import { SectionBoundary } from '@/components/section-boundary';
import { SignOutButton } from '@/components/student/dashboard/sign-out-button';
import { confirmLeave } from '@/components/student/leave-guard';
import { OfflineBanner, useOfflineView } from '@/components/student/offline-state';
import {
  getSectionDescription,
  getSectionTitle,
  sidebarItems,
  swipeTarget,
} from '@/components/student/dashboard/sections';
import { AISection } from '@/components/student/dashboard/sections/ai';
import { AnalyticsSection } from '@/components/student/dashboard/sections/analytics';
import { ContentSection } from '@/components/student/dashboard/sections/content';
import { LearningSection } from '@/components/student/dashboard/sections/learning';
import { OverviewSection } from '@/components/student/dashboard/sections/overview';
import { PracticeSection } from '@/components/student/dashboard/sections/practice';
import { ProgressSection } from '@/components/student/dashboard/sections/progress';
import { ToolsSection } from '@/components/student/dashboard/sections/tools';
import { VideoSection } from '@/components/student/dashboard/sections/video';
import {
  GlobalSearch,
  NotificationDropdown,
  SocialSection,
} from '@/components/student/dashboard/slots';
import { useMediaQuery, useSwipe } from '@/components/student/dashboard/use-swipe';
import { ThemeToggle } from '@/components/theme-toggle';
import { useCurrentUser } from '@/hooks';
import type { Session } from '@/lib/auth-client';
import { cn } from '@/lib/utils';

/** Wide layout from Tailwind's `lg` breakpoint. */
const WIDE_SCREEN = '(min-width: 1024px)';

/** The student's single-page dashboard: ten sections, a sidebar on wide screens, swipes on narrow ones. */
export function StudentDashboard() {
  const { data: session, status } = useSession();
  if (status === 'loading') return <PageLoading />;
  if (!session) return <Navigate to="/login" replace />;
  return <DashboardFrame session={session} />;
}

function DashboardFrame({ session }: { session: Session }) {
  // A link may name the section to open (search results, notification actions).
  const [searchParams] = useSearchParams();
  const linkedSection = searchParams.get('section');
  const [activeSection, setActiveSection] = useState(linkedSection ?? 'overview');
  // A link followed while the dashboard is open (a search result) switches the section too.
  const [shownLink, setShownLink] = useState(linkedSection);
  if (linkedSection !== shownLink) {
    setShownLink(linkedSection);
    if (linkedSection) setActiveSection(linkedSection);
  }
  const currentUser = useCurrentUser();
  const hasTeacher = !!currentUser.data?.teacherId;
  const wide = useMediaQuery(WIDE_SCREEN);
  const offlineView = useOfflineView();
  const area = useRef<HTMLDivElement>(null);

  // Work in progress (a running focus session) asks before its section is left.
  const changeSection = (id: string) => {
    if (id !== activeSection && !confirmLeave()) return;
    setActiveSection(id);
  };
  useSwipe(area, (direction) => {
    if (!wide) changeSection(swipeTarget(activeSection, direction));
  });

  // Both layouts keep the section at the same place in the tree, so crossing the layout
  // boundary (rotating a tablet) keeps the open section and its state.
  return (
    <div
      className={cn('min-h-screen bg-muted/40', wide && 'flex')}
      data-testid={wide ? 'dashboard-wide' : 'dashboard-narrow'}
    >
      {wide ? (
        <Sidebar
          activeSection={activeSection}
          hasTeacher={hasTeacher}
          onSectionChange={changeSection}
        />
      ) : (
        <MobileNavigation
          activeSection={activeSection}
          onSectionChange={changeSection}
          session={session}
        />
      )}
      <div
        ref={area}
        data-testid={wide ? undefined : 'swipe-area'}
        className={wide ? 'flex min-w-0 flex-1 flex-col' : 'min-h-[calc(100vh-5rem)]'}
      >
        {wide ? (
          <WideHeader activeSection={activeSection} />
        ) : (
          <NarrowHeader activeSection={activeSection} />
        )}
        <main className={wide ? 'mx-auto w-full max-w-7xl flex-1 p-6' : 'p-4'}>
          {offlineView && <OfflineBanner />}
          <SectionBoundary key={activeSection}>
            <ActiveSection
              id={activeSection}
              session={session}
              hasTeacher={hasTeacher}
              onSectionChange={changeSection}
            />
          </SectionBoundary>
        </main>
      </div>
    </div>
  );
}

interface ActiveSectionProps {
  id: string;
  session: Session;
  hasTeacher: boolean;
  onSectionChange: (id: string) => void;
}

/** Each section mounts afresh when selected, so its own state (tab, overlay) starts anew. */
function ActiveSection({ id, session, hasTeacher, onSectionChange }: ActiveSectionProps) {
  const userId = session.user.id ?? '';
  switch (id) {
    case 'learning':
      return <LearningSection />;
    case 'video':
      return <VideoSection />;
    case 'practice':
      return <PracticeSection />;
    case 'social':
      return <SocialSection session={session} />;
    case 'progress':
      return <ProgressSection studentId={userId} />;
    case 'analytics':
      return <AnalyticsSection />;
    case 'content':
      return <ContentSection />;
    case 'ai':
      return <AISection userId={userId} hasTeacher={hasTeacher} />;
    case 'tools':
      return <ToolsSection />;
    default:
      return <OverviewSection onSectionChange={onSectionChange} />;
  }
}

interface SidebarProps {
  activeSection: string;
  hasTeacher: boolean;
  onSectionChange: (id: string) => void;
}

function Sidebar({ activeSection, hasTeacher, onSectionChange }: SidebarProps) {
  return (
    <aside className="w-64 shrink-0 border-r bg-background">
      <div className="sticky top-0 flex h-screen flex-col">
        <div className="flex h-16 items-center gap-2 border-b px-5">
          <span className="flex size-8 items-center justify-center rounded-lg bg-gradient-to-br from-indigo-500 to-purple-600 text-white">
            <GraduationCap aria-hidden="true" className="size-5" />
          </span>
          <span className="text-lg font-semibold">Dashboard</span>
        </div>
        <nav aria-label="Razdelki" className="flex-1 overflow-y-auto p-3">
          <ul className="space-y-1">
            {sidebarItems(hasTeacher).map(({ id, label, icon: Icon }) => (
              <li key={id}>
                <button
                  type="button"
                  aria-current={activeSection === id ? 'page' : undefined}
                  onClick={() => onSectionChange(id)}
                  className={cn(
                    'flex w-full items-center gap-3 rounded-md px-3 py-2 text-sm font-medium transition-colors',
                    activeSection === id
                      ? 'bg-primary text-primary-foreground shadow-sm'
                      : 'text-muted-foreground hover:bg-accent hover:text-accent-foreground',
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
    </aside>
  );
}

function WideHeader({ activeSection }: { activeSection: string }) {
  return (
    <header className="sticky top-0 z-30 flex h-16 items-center justify-between gap-4 border-b bg-background/90 px-6 backdrop-blur">
      <div className="min-w-0">
        <h1 className="truncate text-lg font-semibold" data-testid="section-title">
          {getSectionTitle(activeSection)}
        </h1>
        <p className="truncate text-sm text-muted-foreground" data-testid="section-description">
          {getSectionDescription(activeSection)}
        </p>
      </div>
      <div className="flex items-center gap-2">
        <AdminEntryLink />
        <GlobalSearch />
        <NotificationDropdown />
        <ThemeToggle />
        <SignOutButton />
      </div>
    </header>
  );
}

function NarrowHeader({ activeSection }: { activeSection: string }) {
  return (
    <div className="sticky top-0 z-20 border-b bg-background px-4 py-3 shadow-xs">
      <h1 className="text-lg font-semibold" data-testid="section-title">
        {getSectionTitle(activeSection)}
      </h1>
      <p className="text-sm text-muted-foreground" data-testid="section-description">
        {getSectionDescription(activeSection)}
      </p>
      <p className="mt-1 text-center text-xs text-muted-foreground">← Swipe to navigate →</p>
    </div>
  );
}
