import { describe, expect, it } from 'vitest';
import { safeReturnPath, signInPath } from '@/lib/return-path';

const ORIGIN = 'https://tavrel.example';

describe('the way back after signing in', () => {
  it.each([
    ['/dashboard/teacher?course=c1', '/dashboard/teacher?course=c1'],
    ['/ai-chat#end', '/ai-chat#end'],
    ['//evil.example/x', null],
    ['/\\evil.example', null],
    ['https://evil.example/', null],
    ['javascript:alert(1)', null],
    ['dashboard', null],
    ['/login?next=/x', null],
    ['', null],
    [null, null],
  ])('follows %j as %j', (next, expected) => {
    expect(safeReturnPath(next, ORIGIN)).toBe(expected);
  });

  it('is passed to sign-in by every page but the public ones', () => {
    expect(signInPath('/dashboard/student?section=ai')).toBe(
      '/login?next=%2Fdashboard%2Fstudent%3Fsection%3Dai',
    );
    expect(signInPath('/')).toBe('/login');
    expect(signInPath('/login?next=/x')).toBe('/login');
  });
});
