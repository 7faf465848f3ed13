/** The admin dashboard's sections in menu order, and how swipes move between them. */
import {
  BarChart3,
  BookOpen,
  Database,
  LayoutDashboard,
  type LucideIcon,
  Puzzle,
  RefreshCw,
  Settings,
  Users,
} from 'lucide-react';

export interface AdminSection {
  id: string;
  label: string;
  /** The bottom bar's and drawer's label where it differs. */
  shortLabel?: string;
  icon: LucideIcon;
}

export const ADMIN_SECTIONS: AdminSection[] = [
  { id: 'overview', label: 'Pregled', icon: LayoutDashboard },
  { id: 'users', label: 'Uporabniki', icon: Users },
  { id: 'courses', label: 'Tečaji', icon: BookOpen },
  { id: 'database', label: 'Baza podatkov', shortLabel: 'Baza', icon: Database },
  { id: 'settings', label: 'Nastavitve', icon: Settings },
  { id: 'analytics', label: 'Analitika', icon: BarChart3 },
  { id: 'migrations', label: 'Migracije', icon: RefreshCw },
  { id: 'plugins', label: 'Vtičniki', icon: Puzzle },
];

/** Sections still to come: their title and card. */
export const PLANNED_SECTIONS: Record<string, { title: string; card: string; text: string }> = {
  courses: {
    title: 'Upravljanje tečajev',
    card: 'Upravljanje tečajev',
    text: 'Upravljanje tečajev bo implementirano kmalu.',
  },
  database: {
    title: 'Konfiguracija baze podatkov',
    card: 'Konfiguracija baze',
    text: 'Nastavitve baze podatkov bodo implementirane kmalu.',
  },
  analytics: {
    title: 'Analitika sistema',
    card: 'Analitika sistema',
    text: 'Sistemska analitika bo implementirana kmalu.',
  },
  migrations: {
    title: 'Migracije in varnostne kopije',
    card: 'Migracije',
    text: 'Migracije in backup-i bodo implementirani kmalu.',
  },
  plugins: {
    title: 'Upravljanje vtičnikov',
    card: 'Vtičniki',
    text: 'Sistem vtičnikov bo implementiran kmalu.',
  },
};

/** A left swipe goes to the next section, a right swipe to the previous one, wrapping round. */
export function adminSwipeTarget(active: string, direction: 'left' | 'right'): string {
  const index = Math.max(
    0,
    ADMIN_SECTIONS.findIndex((s) => s.id === active),
  );
  const step = direction === 'left' ? 1 : -1;
  const count = ADMIN_SECTIONS.length;
  return ADMIN_SECTIONS[(index + step + count) % count]?.id ?? 'overview';
}

/** "2,4 MB" style sizes for the store, in Slovenian number format. */
export function formatBytes(bytes: number | null): string {
  if (bytes === null) return 'Ni podatka';
  const units = ['B', 'KB', 'MB', 'GB', 'TB'];
  let value = bytes;
  let unit = 0;
  while (value >= 1024 && unit < units.length - 1) {
    value /= 1024;
    unit++;
  }
  const digits = unit === 0 ? 0 : 1;
  return `${value.toLocaleString('sl-SI', { maximumFractionDigits: digits, minimumFractionDigits: digits })} ${units[unit]}`;
}

/** Time since the server started: "45 s", "12 min", "3 h 5 min", "2 d 4 h". */
export function formatUptime(seconds: number): string {
  const days = Math.floor(seconds / 86400);
  const hours = Math.floor((seconds % 86400) / 3600);
  const minutes = Math.floor((seconds % 3600) / 60);
  if (days > 0) return `${days} d ${hours} h`;
  if (hours > 0) return `${hours} h ${minutes} min`;
  if (minutes > 0) return `${minutes} min`;
  return `${Math.floor(seconds)} s`;
}
