/** Search results of the three list endpoints, mapped to results that open pages the caller's role has. */
import type { Role } from '@/lib/auth-client';

export interface SearchResult {
  id: string;
  title: string;
  description: string;
  type: 'course' | 'material' | 'quiz' | 'group' | 'user';
  url: string;
  tags?: string[];
}

export interface CourseRow {
  id: string;
  title: string;
  description?: string | null;
  subject?: string | null;
  gradeLevel?: string | number | null;
}
export interface MaterialRow {
  id: string;
  title: string;
  content?: string | null;
  type?: string | null;
  subject?: string | null;
}
export interface GroupRow {
  id: string;
  name: string;
  description?: string | null;
  members?: unknown[] | number | null;
}

export const MAX_RESULTS = 10;

/** The dashboard a role works in; results open there, with the item named in the URL. */
function dashboardOf(role: Role | undefined): string {
  if (role === 'TEACHER') return '/dashboard/teacher';
  return '/dashboard/student';
}

function itemUrl(role: Role | undefined, kind: 'course' | 'material' | 'group', id: string) {
  const base = dashboardOf(role);
  const id_ = encodeURIComponent(id);
  if (base === '/dashboard/teacher') return `${base}?${kind}=${id_}`;
  const section = { course: 'learning', material: 'content', group: 'social' }[kind];
  return `${base}?section=${section}&${kind}=${id_}`;
}

export function toResults(
  role: Role | undefined,
  courses: CourseRow[],
  materials: MaterialRow[],
  groups: GroupRow[],
): SearchResult[] {
  const present = (...values: (string | null | undefined | false)[]) =>
    values.filter((v): v is string => !!v);
  const results: SearchResult[] = [
    ...courses.map((c) => ({
      id: c.id,
      title: c.title,
      description: c.description || 'Course',
      type: 'course' as const,
      url: itemUrl(role, 'course', c.id),
      tags: present(
        c.subject,
        c.gradeLevel != null && c.gradeLevel !== '' && `Grade ${c.gradeLevel}`,
      ),
    })),
    ...materials.map((m) => ({
      id: m.id,
      title: m.title,
      description: m.content ? m.content.slice(0, 100) : 'Learning material',
      type: 'material' as const,
      url: itemUrl(role, 'material', m.id),
      tags: present(m.type, m.subject),
    })),
    ...groups.map((g) => {
      const members = Array.isArray(g.members) ? g.members.length : (g.members ?? 0);
      return {
        id: g.id,
        title: g.name,
        description: g.description || 'Study group',
        type: 'group' as const,
        url: itemUrl(role, 'group', g.id),
        tags: [`${members} members`],
      };
    }),
  ];
  return results.slice(0, MAX_RESULTS);
}
