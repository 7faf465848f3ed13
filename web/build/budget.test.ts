import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { gzipSync } from 'node:zlib';
import { afterEach, describe, expect, it } from 'vitest';
// @ts-expect-error: a plain Node script without type declarations
import { pageBudgets } from './budget.mjs';

interface PageBudget {
  page: string;
  files: { file: string; gzip: number }[];
  js: number;
}

let dist = '';
afterEach(() => rmSync(dist, { recursive: true, force: true }));

/** A build output: index.html naming `entry`, and the chunks with their code. */
function build(entry: string, chunks: Record<string, string>) {
  dist = mkdtempSync(path.join(tmpdir(), 'budget-'));
  mkdirSync(path.join(dist, 'assets'));
  writeFileSync(
    path.join(dist, 'index.html'),
    `<html><head><script type="module" crossorigin src="/assets/${entry}"></script></head></html>`,
  );
  for (const [file, code] of Object.entries(chunks)) {
    writeFileSync(path.join(dist, 'assets', file), code);
  }
}

const gz = (code: string) => gzipSync(code, { level: 9 }).length;

describe('pageBudgets', () => {
  it('counts the entry and each page with what they import statically, each file once', () => {
    const chunks = {
      'index-AAAAAAAA.js':
        'import{a}from"./shared-BBBBBBBB.js";const p=()=>import("./page-login-CCCCCCCC.js");',
      'shared-BBBBBBBB.js': 'export const a=1;',
      'page-login-CCCCCCCC.js':
        'import{a}from"./shared-BBBBBBBB.js";import"./side-DDDDDDDD.js";export{b}from"./form-EEEEEEEE.js";const l=()=>import("./lazy-FFFFFFFF.js");',
      'side-DDDDDDDD.js': 'console.log(1)',
      'form-EEEEEEEE.js': 'export const b=2;',
      'lazy-FFFFFFFF.js': 'export const big="x".repeat(100000);',
    };
    build('index-AAAAAAAA.js', chunks);
    const [login] = pageBudgets(dist) as PageBudget[];
    expect(login?.page).toBe('page-login');
    const counted = [
      'index-AAAAAAAA.js',
      'shared-BBBBBBBB.js',
      'page-login-CCCCCCCC.js',
      'side-DDDDDDDD.js',
      'form-EEEEEEEE.js',
    ] as const;
    expect(login?.files.map((f) => f.file).sort()).toEqual([...counted].sort());
    expect(login?.js).toBe(counted.reduce((sum, file) => sum + gz(chunks[file]), 0));
  });

  it('refuses a build whose chunks import a file it lacks, or without pages', () => {
    build('index-AAAAAAAA.js', {
      'index-AAAAAAAA.js': '',
      'page-login-CCCCCCCC.js': 'import{a}from"./gone-BBBBBBBB.js";',
    });
    expect(() => pageBudgets(dist)).toThrow('gone-BBBBBBBB.js is imported but not in the build');
    build('index-AAAAAAAA.js', { 'index-AAAAAAAA.js': '' });
    expect(() => pageBudgets(dist)).toThrow('no page chunks');
  });
});
