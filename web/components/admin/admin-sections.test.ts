import { describe, expect, it } from 'vitest';
import { adminSwipeTarget, formatBytes, formatUptime } from '@/components/admin/admin-sections';
import { filterAccounts } from '@/components/admin/admin-users-section';
import type { AdminAccount } from '@/hooks/useAdmin';

describe('admin dashboard', () => {
  it.each([
    ['overview', 'right', 'plugins'],
    ['plugins', 'left', 'overview'],
    ['users', 'left', 'courses'],
    ['security', 'left', 'users'],
  ] as const)('a swipe from %s to the %s shows %s', (from, direction, to) => {
    expect(adminSwipeTarget(from, direction)).toBe(to);
  });

  it('writes store sizes and uptimes readably', () => {
    expect(formatBytes(2.4 * 1024 ** 3)).toBe('2,4 GB');
    expect(formatBytes(null)).toBe('Ni podatka');
    expect(formatUptime(3 * 3600 + 5 * 60)).toBe('3 h 5 min');
    expect(formatUptime(2 * 86400 + 4 * 3600)).toBe('2 d 4 h');
  });

  it('filters accounts by name or e-mail in any case, and by role', () => {
    const row = (name: string | null, email: string, role: AdminAccount['role']) =>
      ({ id: email, name, email, role }) as AdminAccount;
    const rows = [
      row('Ana Novak', 'ana@x.si', 'STUDENT'),
      row(null, 'mama@x.si', 'PARENT'),
      row('Bor', 'bor@x.si', 'PARENT'),
    ];
    expect(filterAccounts(rows, 'ANA', 'all').map((r) => r.email)).toEqual(['ana@x.si']);
    expect(filterAccounts(rows, '', 'PARENT').map((r) => r.email)).toEqual([
      'mama@x.si',
      'bor@x.si',
    ]);
    expect(filterAccounts(rows, 'MAMA', 'STUDENT')).toEqual([]);
  });
});
