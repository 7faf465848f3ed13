/**
 * The identity of a build of the client: a hash of its sources and locked dependencies, the same for
 * every build of the same tree. What the browser keeps for a build (the answers kept for offline use)
 * is read back only by the same build.
 */
import { createHash } from 'node:crypto';
import { readdirSync, readFileSync } from 'node:fs';
import path from 'node:path';

const SOURCE_FOLDERS = ['app', 'components', 'hooks', 'lib'];
const SOURCE = /\.(ts|tsx|css)$/;

function files(dir: string): string[] {
  return readdirSync(dir, { withFileTypes: true })
    .flatMap((entry) => {
      const full = path.join(dir, entry.name);
      if (entry.isDirectory()) return files(full);
      return SOURCE.test(entry.name) && !/\.test\.tsx?$/.test(entry.name) ? [full] : [];
    })
    .sort();
}

export function buildId(root: string): string {
  const hash = createHash('sha256');
  const inputs = [
    path.join(root, 'package-lock.json'),
    ...SOURCE_FOLDERS.flatMap((folder) => files(path.join(root, folder))),
  ];
  for (const file of inputs) {
    hash.update(path.relative(root, file));
    hash.update('\0');
    hash.update(readFileSync(file));
  }
  return hash.digest('hex').slice(0, 16);
}
