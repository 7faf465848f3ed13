import { describe, expect, it } from 'vitest';
import {
  activitiesOf,
  goalPercent,
  grantableRoles,
  mayActOn,
  membersOf,
  roleOf,
  viewerRole,
} from '@/components/groups/workspace';
import type { Group, GroupGoal } from '@/hooks';

const group: Group = {
  id: 'g1',
  name: 'Fizika',
  description: null,
  teacherId: 'owner',
  createdAt: '2026-01-01T10:00:00.000Z',
  members: [
    {
      id: 'm1',
      studentId: 'owner',
      role: 'owner',
      joinedAt: '2026-01-01T10:00:00.000Z',
      student: { id: 'owner', name: 'Olga', email: 'o@example.com' },
    },
    {
      id: 'm2',
      studentId: 'mod',
      role: 'moderator',
      joinedAt: '2026-01-02T10:00:00.000Z',
      student: { id: 'mod', name: null, email: 'mod@example.com' },
    },
    {
      id: 'm3',
      studentId: 'x',
      role: 'wizard',
      joinedAt: '2026-01-03T10:00:00.000Z',
      student: null,
    },
  ],
};

describe('group workspace roles', () => {
  it('ranks managers above the members they act on, never on themselves or the owner', () => {
    const cases: [Parameters<typeof mayActOn>, boolean][] = [
      [['owner', 'moderator', false], true],
      [['moderator', 'contributor', false], true],
      [['moderator', 'moderator', false], false],
      [['moderator', 'owner', false], false],
      [['contributor', 'member', false], false],
      [['owner', 'owner', true], false],
    ];
    for (const [args, expected] of cases) expect(mayActOn(...args), args.join(' ')).toBe(expected);
    expect(grantableRoles('owner')).toEqual(['member', 'contributor', 'moderator']);
    expect(grantableRoles('moderator')).toEqual(['member', 'contributor']);
  });

  it('reads unknown roles as member and finds the viewer by membership or ownership', () => {
    expect(roleOf('wizard')).toBe('member');
    expect(viewerRole(group, 'owner')).toBe('owner');
    expect(viewerRole(group, 'mod')).toBe('moderator');
    expect(viewerRole(group, 'stranger')).toBeNull();
    expect(membersOf(group).map((m) => [m.name, m.role])).toEqual([
      ['Olga', 'owner'],
      ['mod@example.com', 'moderator'],
      ['User x', 'member'],
    ]);
  });

  it('lists messages and arrivals newest first, counting messages as contributions', () => {
    const messages = [
      {
        id: 'msg',
        groupId: 'g1',
        userId: 'mod',
        content: 'Hi',
        createdAt: '2026-01-04T10:00:00.000Z',
        user: { id: 'mod', name: 'Mojca' },
      },
    ];
    expect(activitiesOf(group, messages).map((a) => a.description)).toEqual([
      'Hi',
      'Joined the group',
      'Joined the group',
      'Joined the group',
    ]);
    expect(membersOf(group, messages).find((m) => m.id === 'mod')?.contributions).toBe(1);
  });

  it('adds a reached goal to the feed under whoever reached it, and caps the progress bar', () => {
    const goal = (over: Partial<GroupGoal>): GroupGoal => ({
      id: 'goal',
      groupId: 'g1',
      title: 'Chapter 5',
      description: '',
      target: 10,
      current: 10,
      deadline: '2026-02-01T00:00:00.000Z',
      assignedTo: ['mod'],
      status: 'completed',
      completedAt: '2026-01-05T10:00:00.000Z',
      completedBy: 'mod',
      createdAt: '2026-01-01T10:00:00.000Z',
      updatedAt: '2026-01-05T10:00:00.000Z',
      ...over,
    });
    const feed = activitiesOf(
      group,
      [],
      [
        goal({}),
        goal({ id: 'open', current: 3, status: 'active', completedAt: null, completedBy: null }),
      ],
    );
    expect(feed[0]).toMatchObject({
      type: 'goal_completed',
      userName: 'mod@example.com',
      description: 'Completed goal "Chapter 5"',
    });
    expect(feed.filter((a) => a.type === 'goal_completed')).toHaveLength(1);
    expect([goalPercent(goal({ current: 3 })), goalPercent(goal({ current: 25 }))]).toEqual([
      30, 100,
    ]);
  });
});
