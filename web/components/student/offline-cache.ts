/** The offline panel's cache list and sizes. */

export interface CacheItem {
  url: string;
  size: number;
  type: 'page' | 'asset' | 'data';
  lastAccessed: Date;
}

const MINUTE = 60_000;

/** The sample list shown by the panel, with times relative to `now`. */
export function sampleCacheItems(now = Date.now()): CacheItem[] {
  const at = (minutesAgo: number) => new Date(now - minutesAgo * MINUTE);
  return [
    { url: '/dashboard', size: 245760, type: 'page', lastAccessed: at(0) },
    { url: '/materials', size: 189440, type: 'page', lastAccessed: at(60) },
    { url: '/quizzes', size: 156780, type: 'page', lastAccessed: at(120) },
    { url: '/api/courses', size: 51200, type: 'data', lastAccessed: at(0) },
    { url: '/api/materials', size: 76800, type: 'data', lastAccessed: at(30) },
    { url: '/assets/app.css', size: 45632, type: 'asset', lastAccessed: at(0) },
    { url: '/assets/app.js', size: 234567, type: 'asset', lastAccessed: at(0) },
  ];
}

export const totalSize = (items: CacheItem[]) => items.reduce((sum, item) => sum + item.size, 0);

const UNITS = ['B', 'KB', 'MB', 'GB'];

/** "0 B", "1023 B", "1 KB", "1.5 KB", "976.7 KB". */
export function formatFileSize(bytes: number): string {
  if (bytes === 0) return '0 B';
  const power = Math.min(UNITS.length - 1, Math.floor(Math.log(bytes) / Math.log(1024)));
  const value = Math.round((bytes / 1024 ** power) * 10) / 10;
  return `${value} ${UNITS[power]}`;
}

/** Deletes every named cache of the browser's cache storage, when it has one. */
export async function clearAllCaches(storage: CacheStorage | undefined = globalThis.caches) {
  if (!storage) return;
  const names = await storage.keys();
  await Promise.all(names.map((name) => storage.delete(name)));
}
