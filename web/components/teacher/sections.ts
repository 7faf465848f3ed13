/** The teacher dashboard's sections: menu entries, the narrow-screen list and the swipe order. */
import {
  BarChart3,
  BookOpen,
  Brain,
  FileText,
  FolderOpen,
  LayoutDashboard,
  type LucideIcon,
  Map,
  ShieldCheck,
  UserPlus,
  Users,
  UsersRound,
  Wrench,
  Zap,
} from 'lucide-react';

export interface TeacherSection {
  id: string;
  label: string;
  icon: LucideIcon;
}

export const TEACHER_SECTIONS: TeacherSection[] = [
  { id: 'overview', label: 'Pregled', icon: LayoutDashboard },
  { id: 'courses', label: 'Tečaji', icon: BookOpen },
  { id: 'enrollments', label: 'Vpisovanje', icon: UserPlus },
  { id: 'materials', label: 'Gradiva', icon: FolderOpen },
  { id: 'students', label: 'Učenci', icon: Users },
  { id: 'groups', label: 'Skupine', icon: UsersRound },
  { id: 'analytics', label: 'Analitika', icon: BarChart3 },
  { id: 'advanced-analytics', label: 'Napredna analitika', icon: Brain },
  { id: 'automated-nudges', label: 'AI Nudges', icon: Zap },
  { id: 'parents-portal', label: 'Portal za starše', icon: ShieldCheck },
  { id: 'curriculum-planner', label: 'Načrtovalnik kurikuluma', icon: Map },
  { id: 'plagiarism', label: 'Detektor plagiatorstva', icon: FileText },
  { id: 'tools', label: 'Orodja', icon: Wrench },
];

/** The sections narrow screens offer, in order; the other five are on the wide menu only. */
export const MOBILE_SECTION_IDS = [
  'overview',
  'courses',
  'enrollments',
  'materials',
  'students',
  'groups',
  'analytics',
  'tools',
];

export const MOBILE_SECTIONS = MOBILE_SECTION_IDS.map(
  (id) => TEACHER_SECTIONS.find((section) => section.id === id) as TeacherSection,
);

/** Left = next, right = previous, wrapping; from outside the list both lead to its first entry. */
export function teacherSwipeTarget(active: string, direction: 'left' | 'right'): string {
  const index = MOBILE_SECTION_IDS.indexOf(active);
  const last = MOBILE_SECTION_IDS.length - 1;
  if (index < 0) return MOBILE_SECTION_IDS[0] as string;
  const next =
    direction === 'left' ? (index === last ? 0 : index + 1) : index === 0 ? last : index - 1;
  return MOBILE_SECTION_IDS[next] as string;
}
