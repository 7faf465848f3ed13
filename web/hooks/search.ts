/** The global search: the course, material and group lists filtered by the server. */
import type { Role } from '@/lib/auth-client';
import {
  toResults,
  type CourseRow,
  type GroupRow,
  type MaterialRow,
  type SearchResult,
} from '@/components/navigation/search-results';

async function list<T>(path: string, query: string, signal?: AbortSignal): Promise<T[]> {
  const response = await fetch(`${path}?search=${encodeURIComponent(query)}`, {
    credentials: 'include',
    signal,
  });
  if (!response.ok) throw new Error(`${path} answered ${response.status}`);
  const body: unknown = await response.json();
  if (!Array.isArray(body)) throw new Error(`${path} did not answer a list`);
  return body as T[];
}

/** The three lists at once; any failure fails the whole search. */
export async function searchEverything(
  role: Role | undefined,
  query: string,
  signal?: AbortSignal,
): Promise<SearchResult[]> {
  const [courses, materials, groups] = await Promise.all([
    list<CourseRow>('/api/courses', query, signal),
    list<MaterialRow>('/api/materials', query, signal),
    list<GroupRow>('/api/groups', query, signal),
  ]);
  return toResults(role, courses, materials, groups);
}
