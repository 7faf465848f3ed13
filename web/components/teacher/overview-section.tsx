import {
  BarChart3,
  BookOpen,
  ChevronRight,
  ClipboardList,
  FolderOpen,
  type LucideIcon,
  UserPlus,
  Users,
  UsersRound,
} from 'lucide-react';
import { SectionHeading } from '@/components/student/dashboard/sections/section-heading';
import { materialTypeIcon, shortDate } from '@/components/teacher/material-types';
import { Badge } from '@/components/ui/badge';
import { Card, CardContent, CardDescription, CardHeader, CardTitle } from '@/components/ui/card';
import { Skeleton } from '@/components/ui/skeleton';
import { useCourses, useMaterials, useQuizzes, useStudents } from '@/hooks';
import { cn } from '@/lib/utils';

const COLOURS = {
  blue: 'bg-blue-500/10 text-blue-600 dark:text-blue-400',
  green: 'bg-green-500/10 text-green-700 dark:text-green-400',
  purple: 'bg-purple-500/10 text-purple-600 dark:text-purple-400',
  orange: 'bg-orange-500/10 text-orange-700 dark:text-orange-400',
};

interface QuickAccessCardProps {
  icon: LucideIcon;
  title: string;
  description: string;
  badge?: string;
  colour?: keyof typeof COLOURS;
  onClick: () => void;
}

export function QuickAccessCard({
  icon: Icon,
  title,
  description,
  badge,
  colour = 'blue',
  onClick,
}: QuickAccessCardProps) {
  return (
    <button
      type="button"
      onClick={onClick}
      className="flex w-full items-center gap-3 rounded-xl border bg-card p-4 text-left shadow-xs transition-colors hover:bg-accent"
    >
      <span
        className={cn(
          'flex size-10 shrink-0 items-center justify-center rounded-lg',
          COLOURS[colour],
        )}
      >
        <Icon aria-hidden="true" className="size-5" />
      </span>
      <span className="min-w-0 flex-1">
        <span className="flex items-center gap-2 font-medium">
          {title}
          {badge && <Badge variant="secondary">{badge}</Badge>}
        </span>
        <span className="line-clamp-2 text-sm text-muted-foreground">{description}</span>
      </span>
      <ChevronRight aria-hidden="true" className="size-4 text-muted-foreground" />
    </button>
  );
}

const QUICK_ACCESS: {
  icon: LucideIcon;
  title: string;
  description: string;
  section: string;
  colour: keyof typeof COLOURS;
}[] = [
  {
    icon: BookOpen,
    title: 'Ustvari tečaj',
    description: 'Dodaj nov tečaj za učence',
    section: 'courses',
    colour: 'blue',
  },
  {
    icon: UserPlus,
    title: 'Dodaj učenca',
    description: 'Registriraj novega učenca',
    section: 'students',
    colour: 'green',
  },
  {
    icon: FolderOpen,
    title: 'Dodaj gradivo',
    description: 'Naloži učno gradivo',
    section: 'materials',
    colour: 'purple',
  },
  {
    icon: ClipboardList,
    title: 'Ustvari kviz',
    description: 'Pripravi test za učence',
    section: 'tools',
    colour: 'orange',
  },
  {
    icon: UsersRound,
    title: 'Ustvari skupino',
    description: 'Organiziraj študijske skupine',
    section: 'groups',
    colour: 'green',
  },
  {
    icon: BarChart3,
    title: 'Ogled analitike',
    description: 'Sledi napredku učencev',
    section: 'analytics',
    colour: 'blue',
  },
];

export function OverviewSection({ name, onOpen }: { name: string; onOpen: (id: string) => void }) {
  const courses = useCourses();
  const students = useStudents();
  const materials = useMaterials();
  const quizzes = useQuizzes();

  if (courses.isLoading || students.isLoading || materials.isLoading || quizzes.isLoading) {
    return (
      <div className="space-y-6">
        <SectionHeading title="Pregled" line="Nalaganje podatkov..." />
        <div className="grid gap-4 sm:grid-cols-2 xl:grid-cols-4">
          {[0, 1, 2, 3].map((i) => (
            <Skeleton key={i} className="h-24 animate-pulse" />
          ))}
        </div>
      </div>
    );
  }

  const counters = [
    { label: 'Tečaji', value: courses.data?.length ?? 0, icon: BookOpen },
    { label: 'Učenci', value: students.data?.length ?? 0, icon: Users },
    { label: 'Gradiva', value: materials.data?.length ?? 0, icon: FolderOpen },
    { label: 'Kvizi', value: quizzes.data?.length ?? 0, icon: ClipboardList },
  ];
  const recent = (materials.data ?? []).slice(0, 3);

  return (
    <div className="space-y-6">
      <SectionHeading
        title="Pregled"
        line={`Dobrodošli, ${name}! Tukaj je pregled vašega učnega okolja.`}
      />
      <div className="grid grid-cols-2 gap-4 xl:grid-cols-4">
        {counters.map(({ label, value, icon: Icon }) => (
          <Card key={label}>
            <CardContent className="flex items-center justify-between p-4">
              <div>
                <p className="text-sm text-muted-foreground">{label}</p>
                <p className="text-2xl font-bold" data-testid={`count-${label}`}>
                  {value}
                </p>
              </div>
              <Icon aria-hidden="true" className="size-6 text-muted-foreground" />
            </CardContent>
          </Card>
        ))}
      </div>
      <div className="grid gap-3 md:grid-cols-2 xl:grid-cols-3">
        {QUICK_ACCESS.map((card) => (
          <QuickAccessCard key={card.title} {...card} onClick={() => onOpen(card.section)} />
        ))}
      </div>
      <Card>
        <CardHeader>
          <CardTitle>Nedavna aktivnost</CardTitle>
          <CardDescription>Najnovejša gradiva in aktivnosti</CardDescription>
        </CardHeader>
        <CardContent className="space-y-3">
          {recent.length === 0 ? (
            <p className="text-sm text-muted-foreground">Še ni gradiv</p>
          ) : (
            recent.map((material) => {
              const Icon = materialTypeIcon(material.type);
              return (
                <div key={material.id} className="flex items-center gap-3 text-sm">
                  <Icon aria-hidden="true" className="size-4 text-muted-foreground" />
                  <span className="flex-1 truncate font-medium">{material.title}</span>
                  <span className="text-muted-foreground">{shortDate(material.createdAt)}</span>
                </div>
              );
            })
          )}
        </CardContent>
      </Card>
    </div>
  );
}
