import { GraduationCap, Menu, MoreHorizontal } from 'lucide-react';
import { type ReactNode, useRef, useState } from 'react';
import { Navigate } from 'react-router';
import { AdminEntryLink } from '@/components/admin-entry-link';
import { GlobalSearch } from '@/components/navigation/global-search';
import { NotificationDropdown } from '@/components/navigation/notification-dropdown';
import { PageLoading } from '@/components/page-loading';
import { SectionBoundary } from '@/components/section-boundary';
import { useSession } from '@/components/session-provider';
import { SignOutButton } from '@/components/student/dashboard/sign-out-button';
import { useMediaQuery, useSwipe } from '@/components/student/dashboard/use-swipe';
import { AdvancedAnalyticsSection } from '@/components/teacher/advanced-analytics-section';
import { AnalyticsSection } from '@/components/teacher/analytics-section';
import { AutomatedNudgesSection } from '@/components/teacher/automated-nudges-section';
import { CoursesSection } from '@/components/teacher/courses-section';
import { CurriculumPlannerSection } from '@/components/teacher/curriculum/curriculum-planner-section';
import { EnrollmentSection } from '@/components/teacher/enrollment-section';
import { MaterialsSection } from '@/components/teacher/materials-section';
import { OverviewSection } from '@/components/teacher/overview-section';
import { PlagiarismDetectorSection } from '@/components/teacher/plagiarism-detector-section';
import { GroupsSection } from '@/components/teacher/groups-section';
import { ParentsPortalSection } from '@/components/teacher/parents-portal-section';
import {
  MOBILE_SECTIONS,
  TEACHER_SECTIONS,
  teacherSwipeTarget,
} from '@/components/teacher/sections';
import { StudentsSection } from '@/components/teacher/students-section';
import { ToolsSection } from '@/components/teacher/tools-section';
import { ThemeToggle } from '@/components/theme-toggle';
import { Avatar, AvatarFallback } from '@/components/ui/avatar';
import { Badge } from '@/components/ui/badge';
import { Button } from '@/components/ui/button';
import { Sheet, SheetContent, SheetDescription, SheetTitle } from '@/components/ui/sheet';
import { cn } from '@/lib/utils';

/** Wide layout from Tailwind's `lg` breakpoint. */
const WIDE_SCREEN = '(min-width: 1024px)';

/** The teacher's home: a header, a section menu (or a bottom bar and drawer) and one section at a time. */
export function TeacherDashboard() {
  const { data: session, status } = useSession();
  if (status === 'loading') return <PageLoading label="Loading..." />;
  if (!session) return <Navigate to="/login" replace />;
  // Administrators may open every role's pages (and hold every teacher right on the server).
  const role = session.user.role;
  if (role !== 'TEACHER' && role !== 'ADMIN') return <Navigate to="/dashboard/student" replace />;
  return <DashboardFrame userId={session.user.id ?? ''} name={session.user.name ?? ''} />;
}

function DashboardFrame({ userId, name }: { userId: string; name: string }) {
  const [active, setActive] = useState('overview');
  const [drawerOpen, setDrawerOpen] = useState(false);
  const wide = useMediaQuery(WIDE_SCREEN);
  const main = useRef<HTMLElement>(null);
  useSwipe(main, (direction) => setActive(teacherSwipeTarget(active, direction)));
  const choose = (id: string) => {
    setActive(id);
    setDrawerOpen(false);
  };

  return (
    <div className="flex min-h-screen flex-col bg-muted/40">
      <Header name={name} onMenu={() => setDrawerOpen(true)} />
      <div className="flex flex-1">
        {wide && (
          <aside className="w-64 shrink-0 border-r bg-background" data-testid="teacher-menu">
            <div className="sticky top-16 p-4">
              <p className="font-semibold">Učiteljski panel</p>
              <p className="mb-3 text-sm text-muted-foreground">Upravljanje učenja</p>
              <SectionList sections={TEACHER_SECTIONS} active={active} onChoose={choose} />
            </div>
          </aside>
        )}
        <main ref={main} className="min-w-0 flex-1 p-4 pb-24 lg:p-6 lg:pb-6">
          <SectionBoundary key={active}>
            <ActiveSection id={active} userId={userId} name={name} onOpen={choose} />
          </SectionBoundary>
        </main>
      </div>
      {!wide && <BottomBar active={active} onChoose={choose} onMore={() => setDrawerOpen(true)} />}
      <Sheet open={drawerOpen} onOpenChange={setDrawerOpen}>
        <SheetContent side="left" className="p-4">
          <SheetTitle>Meni</SheetTitle>
          <SheetDescription>Učiteljski panel</SheetDescription>
          <SectionList sections={MOBILE_SECTIONS} active={active} onChoose={choose} />
          <p className="mt-auto text-center text-xs text-muted-foreground">Tavrel v1.0</p>
        </SheetContent>
      </Sheet>
    </div>
  );
}

function Header({ name, onMenu }: { name: string; onMenu: () => void }) {
  return (
    <header className="sticky top-0 z-40 flex h-16 items-center gap-2 border-b bg-background/90 px-3 backdrop-blur sm:px-4">
      <Button variant="ghost" size="icon" className="lg:hidden" aria-label="Meni" onClick={onMenu}>
        <Menu aria-hidden="true" />
      </Button>
      <span className="flex size-8 shrink-0 items-center justify-center rounded-lg bg-gradient-to-br from-indigo-500 to-purple-600 text-white">
        <GraduationCap aria-hidden="true" className="size-5" />
      </span>
      <span className="text-lg font-semibold">Tavrel</span>
      <div className="ml-auto flex items-center gap-2">
        <GlobalSearch className="hidden sm:flex" />
        <NotificationDropdown />
        <AdminEntryLink />
        <ThemeToggle />
        <Avatar className="size-8">
          <AvatarFallback className="bg-primary/10 text-primary">
            {name.charAt(0).toUpperCase() || 'U'}
          </AvatarFallback>
        </Avatar>
        <Badge variant="secondary" className="hidden sm:inline-flex">
          Učitelj
        </Badge>
        <SignOutButton />
      </div>
    </header>
  );
}

interface SectionListProps {
  sections: typeof TEACHER_SECTIONS;
  active: string;
  onChoose: (id: string) => void;
}

function SectionList({ sections, active, onChoose }: SectionListProps) {
  return (
    <nav aria-label="Razdelki">
      <ul className="space-y-1">
        {sections.map(({ id, label, icon: Icon }) => (
          <li key={id}>
            <button
              type="button"
              aria-current={active === id ? 'page' : undefined}
              onClick={() => onChoose(id)}
              className={cn(
                'flex w-full items-center gap-3 rounded-md px-3 py-2 text-left text-sm font-medium transition-colors',
                active === id
                  ? 'bg-primary text-primary-foreground shadow-sm'
                  : 'text-muted-foreground hover:bg-accent hover:text-accent-foreground',
              )}
            >
              <Icon aria-hidden="true" className="size-4 shrink-0" />
              {label}
            </button>
          </li>
        ))}
      </ul>
    </nav>
  );
}

function BottomBar({
  active,
  onChoose,
  onMore,
}: {
  active: string;
  onChoose: (id: string) => void;
  onMore: () => void;
}) {
  return (
    <nav
      aria-label="Spodnja vrstica"
      className="fixed inset-x-0 bottom-0 z-40 grid grid-cols-6 border-t bg-background"
    >
      {MOBILE_SECTIONS.slice(0, 5).map(({ id, label, icon: Icon }) => (
        <BarButton key={id} label={label} selected={active === id} onClick={() => onChoose(id)}>
          <Icon aria-hidden="true" className="size-5" />
        </BarButton>
      ))}
      <BarButton label="Več" selected={false} onClick={onMore}>
        <MoreHorizontal aria-hidden="true" className="size-5" />
      </BarButton>
    </nav>
  );
}

function BarButton(props: {
  label: string;
  selected: boolean;
  onClick: () => void;
  children: ReactNode;
}) {
  return (
    <button
      type="button"
      aria-current={props.selected ? 'page' : undefined}
      onClick={props.onClick}
      className={cn(
        'flex flex-col items-center gap-0.5 py-2 text-[11px] font-medium',
        props.selected ? 'text-primary' : 'text-muted-foreground',
      )}
    >
      {props.children}
      <span className="max-w-full truncate px-0.5">{props.label}</span>
    </button>
  );
}

interface ActiveSectionProps {
  id: string;
  userId: string;
  name: string;
  onOpen: (id: string) => void;
}

/** Each section mounts afresh when chosen, so its dialogs and choices start anew. */
function ActiveSection({ id, userId, name, onOpen }: ActiveSectionProps) {
  switch (id) {
    case 'courses':
      return <CoursesSection />;
    case 'enrollments':
      return <EnrollmentSection />;
    case 'materials':
      return <MaterialsSection />;
    case 'students':
      return <StudentsSection />;
    case 'analytics':
      return <AnalyticsSection />;
    case 'tools':
      return <ToolsSection userId={userId} />;
    case 'advanced-analytics':
      return <AdvancedAnalyticsSection />;
    case 'automated-nudges':
      return <AutomatedNudgesSection />;
    case 'plagiarism':
      return <PlagiarismDetectorSection />;
    case 'parents-portal':
      return <ParentsPortalSection />;
    case 'groups':
      return <GroupsSection />;
    case 'curriculum-planner':
      return <CurriculumPlannerSection />;
    default:
      return <OverviewSection name={name} onOpen={onOpen} />;
  }
}
