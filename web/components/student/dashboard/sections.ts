/** The student dashboard's sections: sidebar entries, header texts and the swipe order. */
import {
  BarChart3,
  Bot,
  BookOpen,
  Dumbbell,
  FolderOpen,
  LayoutDashboard,
  type LucideIcon,
  TrendingUp,
  Users,
  Video,
  Wrench,
} from 'lucide-react';

export type SectionId =
  | 'overview'
  | 'learning'
  | 'video'
  | 'practice'
  | 'social'
  | 'progress'
  | 'analytics'
  | 'content'
  | 'ai'
  | 'tools';

export interface SidebarItem {
  id: SectionId;
  label: string;
  icon: LucideIcon;
  hideForTeacherStudents?: boolean;
}

export const SIDEBAR_ITEMS: SidebarItem[] = [
  { id: 'overview', label: 'Pregled', icon: LayoutDashboard },
  { id: 'learning', label: 'Učenje', icon: BookOpen },
  { id: 'video', label: 'Video', icon: Video },
  { id: 'practice', label: 'Vadba', icon: Dumbbell },
  { id: 'social', label: 'Skupnost', icon: Users },
  { id: 'progress', label: 'Napredek', icon: TrendingUp },
  { id: 'analytics', label: 'Analitika', icon: BarChart3 },
  { id: 'content', label: 'Vsebine', icon: FolderOpen, hideForTeacherStudents: true },
  { id: 'ai', label: 'AI Pomočnik', icon: Bot },
  { id: 'tools', label: 'Orodja', icon: Wrench },
];

export const sidebarItems = (hasTeacher: boolean) =>
  SIDEBAR_ITEMS.filter((item) => !(hasTeacher && item.hideForTeacherStudents));

const HEADERS: Record<string, [string, string]> = {
  overview: ['Pregled', 'Pregled vašega napredka in priporočil'],
  learning: ['Učenje', 'Dostop do učnih materialov in tečajev'],
  video: ['Video', 'Ogledajte video predavanja in konference'],
  practice: ['Vadba', 'Vadite z interaktivnimi testi in vajami'],
  social: ['Skupnost', 'Povežite se z drugimi študenti in mentorji'],
  progress: ['Napredek', 'Sledite svojemu napredku in dosežkom'],
  ai: ['AI Pomočnik', 'Dobite pomoč od AI asistenta'],
  gamification: ['Dosežki', 'Odkrijte svoje dosežke in nagrade'],
  settings: ['Nastavitve', 'Prilagodite svoje nastavitve'],
};

const DEFAULT_HEADER: [string, string] = ['Dashboard', 'Upravljajte s svojim učenjem'];

export const getSectionTitle = (id: string) => (HEADERS[id] ?? DEFAULT_HEADER)[0];
export const getSectionDescription = (id: string) => (HEADERS[id] ?? DEFAULT_HEADER)[1];

/** Swipe order on narrow screens: no `video`, and `content` whatever the teacher link. */
export const navigationOrder: SectionId[] = [
  'overview',
  'learning',
  'practice',
  'social',
  'progress',
  'analytics',
  'content',
  'ai',
  'tools',
];

/** The section a swipe selects: left = next, right = previous, wrapping around. */
export function swipeTarget(active: string, direction: 'left' | 'right'): SectionId {
  const index = navigationOrder.indexOf(active as SectionId);
  const last = navigationOrder.length - 1;
  if (index < 0) return direction === 'left' ? 'overview' : 'tools';
  const next =
    direction === 'left' ? (index === last ? 0 : index + 1) : index === 0 ? last : index - 1;
  return navigationOrder[next] as SectionId;
}
