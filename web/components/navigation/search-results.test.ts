import { describe, expect, it } from 'vitest';
import { toResults } from '@/components/navigation/search-results';

const courses = [{ id: 'c1', title: 'Algebra', description: null, subject: 'Math', gradeLevel: 8 }];
const materials = [{ id: 'm1', title: 'Notes', content: 'x'.repeat(150), type: 'text' }];
const groups = [{ id: 'g1', name: 'Study', members: [{}, {}] }];

describe('search results', () => {
  it('maps courses, materials and groups in that order with their fallbacks and tags', () => {
    const results = toResults('STUDENT', courses, materials, groups);
    expect(results.map((r) => [r.type, r.title, r.description.length, r.tags])).toEqual([
      ['course', 'Algebra', 'Course'.length, ['Math', 'Grade 8']],
      ['material', 'Notes', 100, ['text']],
      ['group', 'Study', 'Study group'.length, ['2 members']],
    ]);
  });

  it.each([
    ['STUDENT', '/dashboard/student?section=learning&course=c1'],
    ['ADMIN', '/dashboard/student?section=learning&course=c1'],
    ['TEACHER', '/dashboard/teacher?course=c1'],
  ] as const)('opens a course where a %s can see it', (role, url) => {
    expect(toResults(role, courses, [], [])[0]?.url).toBe(url);
  });

  it('keeps the first 10 results', () => {
    const many = Array.from({ length: 8 }, (_, i) => ({ id: `c${i}`, title: `C${i}` }));
    const results = toResults('STUDENT', many, many, []);
    expect(results).toHaveLength(10);
    expect(results.filter((r) => r.type === 'material')).toHaveLength(2);
  });
});
