import { QueryClient } from '@tanstack/react-query';
import { act, renderHook, waitFor } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import {
  useAnalyticsComparison,
  useAnalyticsProgress,
  useAnalyticsSuggestions,
  useAssignMaterialToStudent,
  useCourses,
  useCreateCourse,
  useCreateMaterial,
  useCreateQuiz,
  useCreateStudent,
  useCreateUser,
  useCurrentUser,
  useCurriculum,
  useDeleteStudent,
  useEnrollments,
  useEnrollStudent,
  useGroups,
  useMaterials,
  usePlagiarismSettings,
  useProgress,
  useQuizzes,
  useStudentMaterials,
  useStudentProfile,
  useStudents,
  useTeacherAI,
  useUnenrollStudent,
  useUpdateCourse,
  useWeaknessAnalysis,
} from '@/hooks';
import { useAIChatHistory } from '@/hooks/use-ai-chat-history';
import { useCanvasElements } from '@/hooks/useCanvas';
import { useGroupMessages } from '@/hooks/useGroups';
import { usePeerSubmissions } from '@/hooks/usePeerReview';
import { json, mockFetch, text } from '@/test/fetch-mock';
import { createTestQueryClient, wrapperFor } from '@/test/query-wrapper';

let client: QueryClient;
beforeEach(() => {
  client = createTestQueryClient();
});

const render = <T,>(hook: () => T) => renderHook(hook, { wrapper: wrapperFor(client) });

const CSRF = { 'GET /api/csrf/token': () => json({ csrfToken: 'tok-1' }) };

const READS: [string, () => { data?: unknown; error: Error | null }, string, unknown[], string][] =
  [
    ['useCourses', useCourses, '/api/courses', ['courses'], 'Failed to fetch courses'],
    [
      'useEnrollments',
      useEnrollments,
      '/api/enrollments',
      ['enrollments'],
      'Failed to fetch enrollments',
    ],
    [
      'useMaterials()',
      () => useMaterials(),
      '/api/materials',
      ['materials', undefined],
      'Failed to fetch materials',
    ],
    [
      'useMaterials(c1)',
      () => useMaterials('c1'),
      '/api/materials?courseId=c1',
      ['materials', 'c1'],
      'Failed to fetch materials',
    ],
    [
      'useMaterials("")',
      () => useMaterials(''),
      '/api/materials',
      ['materials', ''],
      'Failed to fetch materials',
    ],
    [
      'useQuizzes(c1)',
      () => useQuizzes('c1'),
      '/api/quizzes?courseId=c1',
      ['quizzes', 'c1'],
      'Failed to fetch quizzes',
    ],
    ['useGroups', useGroups, '/api/groups', ['groups'], 'Failed to fetch groups'],
    [
      'useWeaknessAnalysis',
      useWeaknessAnalysis,
      '/api/analytics/weakness-analysis',
      ['weakness-analysis'],
      'Napaka pri pridobivanju analitike šibkih točk',
    ],
    ['useStudents', useStudents, '/api/students', ['students'], 'Failed to fetch students'],
    [
      'useStudentProfile',
      () => useStudentProfile('s1'),
      '/api/students/s1/profile',
      ['student-profile', 's1'],
      'Failed to fetch student profile',
    ],
    [
      'useStudentMaterials',
      () => useStudentMaterials('s1'),
      '/api/students/s1/materials',
      ['student-materials', 's1'],
      'Failed to fetch student materials',
    ],
    [
      'useAnalyticsProgress',
      useAnalyticsProgress,
      '/api/analytics/progress',
      ['analytics-progress'],
      'Failed to fetch analytics progress',
    ],
    [
      'useAnalyticsSuggestions',
      useAnalyticsSuggestions,
      '/api/analytics/suggestions',
      ['analytics-suggestions'],
      'Failed to fetch analytics suggestions',
    ],
    [
      'useAnalyticsComparison',
      useAnalyticsComparison,
      '/api/analytics/comparison',
      ['analytics-comparison'],
      'Failed to fetch analytics comparison',
    ],
    [
      'useCurrentUser',
      useCurrentUser,
      '/api/users/me',
      ['current-user'],
      'Failed to fetch current user',
    ],
    [
      'useSubjects',
      () => useCurriculum().useSubjects(),
      '/api/curriculum/subjects',
      ['curriculum', 'subjects'],
      'Failed to fetch subjects',
    ],
    [
      'useTopics()',
      () => useCurriculum().useTopics(),
      '/api/curriculum/topics',
      ['curriculum', 'topics', 'all'],
      'Failed to fetch topics',
    ],
    [
      'useTopics(code)',
      () => useCurriculum().useTopics('MAT 1/a'),
      '/api/curriculum/topics?subjectCode=MAT%201%2Fa',
      ['curriculum', 'topics', 'MAT 1/a'],
      'Failed to fetch topics',
    ],
    [
      'usePlagiarismSettings',
      usePlagiarismSettings,
      '/api/teacher/plagiarism-settings',
      ['plagiarism-settings'],
      'Failed to fetch plagiarism settings',
    ],
  ];

describe('read hooks', () => {
  it.each(READS)('%s GETs its path and caches under its key', async (_name, hook, path, key) => {
    const { requests } = mockFetch({ [`GET ${path}`]: () => json({ answer: path }) });
    const { result } = render(hook);
    await waitFor(() => expect(result.current.data).toEqual({ answer: path }));
    expect(requests.map((r) => r.url)).toEqual([path]);
    expect(client.getQueryData(key)).toEqual({ answer: path });
  });

  it.each(READS)(
    '%s fails with its own text on a non-2xx answer',
    async (_n, hook, _p, _k, message) => {
      mockFetch({});
      const { result } = render(hook);
      await waitFor(() => expect(result.current.error?.message).toBe(message));
    },
  );

  it('useStudentProfile and useStudentMaterials never fetch without an id', async () => {
    const { fetchMock } = mockFetch({});
    const profile = render(() => useStudentProfile(''));
    const materials = render(() => useStudentMaterials(''));
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(fetchMock).not.toHaveBeenCalled();
    expect(profile.result.current.data).toBeUndefined();
    expect(materials.result.current.fetchStatus).toBe('idle');
  });

  it('useProgress yields the profile progress, or an empty list when the answer has none', async () => {
    mockFetch({ 'GET /api/students/profile': () => json({ id: 'p1' }) });
    const empty = render(useProgress);
    await waitFor(() => expect(empty.result.current.data).toEqual([]));

    client = createTestQueryClient();
    mockFetch({ 'GET /api/students/profile': () => json({ progress: [{ id: 'x' }] }) });
    const filled = render(useProgress);
    await waitFor(() => expect(filled.result.current.data).toEqual([{ id: 'x' }]));
  });

  it('keeps the previous data of a read whose refetch fails', async () => {
    let fail = false;
    mockFetch({ 'GET /api/courses': () => (fail ? text('down', 503) : json([{ id: 'c1' }])) });
    const { result } = render(useCourses);
    await waitFor(() => expect(result.current.data).toEqual([{ id: 'c1' }]));
    fail = true;
    const outcome = await act(() => result.current.refetch());
    expect(outcome.error?.message).toBe('Failed to fetch courses');
    expect(outcome.data).toEqual([{ id: 'c1' }]);
  });
});

function spyInvalidations() {
  const spy = vi.spyOn(client, 'invalidateQueries');
  return () => spy.mock.calls.map(([filters]) => filters?.queryKey);
}

describe('write hooks', () => {
  it('useDeleteStudent sends the CSRF token and invalidates list, profile, materials, enrollments in order', async () => {
    const { requests, paths } = mockFetch({
      ...CSRF,
      'DELETE /api/students/s1': () => json({ ok: true }),
    });
    const invalidated = spyInvalidations();
    const { result } = render(useDeleteStudent);
    await act(() => result.current.mutateAsync('s1'));
    expect(paths()).toEqual(['GET /api/csrf/token', 'DELETE /api/students/s1']);
    expect(requests[1]?.headers.get('x-csrf-token')).toBe('tok-1');
    expect(requests[1]?.body).toBeUndefined();
    expect(invalidated()).toEqual([
      ['students'],
      ['student-profile', 's1'],
      ['student-materials', 's1'],
      ['enrollments'],
    ]);
  });

  it('refetches the shown student list, profile and enrollments after a delete', async () => {
    const counts: Record<string, number> = {};
    const counted = (path: string, body: unknown) => () => {
      counts[path] = (counts[path] ?? 0) + 1;
      return json(body);
    };
    mockFetch({
      ...CSRF,
      'GET /api/students': counted('students', []),
      'GET /api/students/s1/profile': counted('profile', {}),
      'GET /api/enrollments': counted('enrollments', []),
      'DELETE /api/students/s1': () => json({}),
    });
    const shown = render(() => [useStudents(), useStudentProfile('s1'), useEnrollments()]);
    await waitFor(() => expect(shown.result.current.every((q) => q.isSuccess)).toBe(true));
    const { result } = render(useDeleteStudent);
    await act(() => result.current.mutateAsync('s1'));
    expect(counts).toEqual({ students: 2, profile: 2, enrollments: 2 });
  });

  it('a failed CSRF fetch stops the write and reports the token error', async () => {
    const { paths } = mockFetch({ 'GET /api/csrf/token': () => text('x', 500) });
    const { result } = render(useCreateStudent);
    await expect(
      result.current.mutateAsync({ email: 'a@b.c', name: 'A', password: 'secret1' }),
    ).rejects.toThrow('Failed to fetch CSRF token');
    expect(paths()).toEqual(['GET /api/csrf/token']);
  });

  describe('server text first', () => {
    const create = () => render(useCreateStudent).result.current;
    const student = { email: 'a@b.c', name: 'A', password: 'secret1' };

    it.each([
      [
        'the server error text',
        () => json({ error: 'Email already in use' }, 409),
        'Email already in use',
      ],
      ['the hook text when the body has no error', () => json({}, 400), 'Failed to create student'],
      ['the parse error for a body that is not JSON', () => text('<html>', 500), /JSON|Unexpected/],
    ])('uses %s', async (_case, answer, expected) => {
      mockFetch({ ...CSRF, 'POST /api/students': answer });
      await expect(create().mutateAsync(student)).rejects.toThrow(expected);
    });

    it('tolerant rows treat a body that is not JSON as empty', async () => {
      mockFetch({ ...CSRF, 'POST /api/curriculum/topics': () => text('<html>', 500) });
      const { result } = render(() => useCurriculum().useCreateTopic());
      await expect(
        result.current.mutateAsync({ subjectCode: 'M', name: 'Algebra' }),
      ).rejects.toThrow('Failed to create topic');
    });

    it('tolerant rows still show the server text', async () => {
      mockFetch({
        ...CSRF,
        'PUT /api/curriculum/topics': () => json({ error: 'No such topic' }, 404),
      });
      const { result } = render(() => useCurriculum().useUpdateTopic());
      await expect(result.current.mutateAsync({ id: 't1', name: 'x' })).rejects.toThrow(
        'No such topic',
      );
    });
  });

  it('topic writes invalidate topics, then subjects', async () => {
    mockFetch({ ...CSRF, 'POST /api/curriculum/topics': () => json({ id: 't1' }) });
    const invalidated = spyInvalidations();
    const { result } = render(() => useCurriculum().useCreateTopic());
    await act(() => result.current.mutateAsync({ subjectCode: 'M', name: 'Algebra' }));
    expect(invalidated()).toEqual([
      ['curriculum', 'topics'],
      ['curriculum', 'subjects'],
    ]);
  });

  it('useCreateMaterial sends a plain object as JSON and a form without a content type', async () => {
    const { requests } = mockFetch({
      ...CSRF,
      'POST /api/materials': () => json({ id: 'm1' }, 201),
    });
    const { result } = render(useCreateMaterial);
    await act(() => result.current.mutateAsync({ title: 'Notes', type: 'text', courseId: 'c1' }));
    const form = new FormData();
    form.append('title', 'Scan');
    await act(() => result.current.mutateAsync(form));
    const [jsonWrite, formWrite] = requests.filter((r) => r.method === 'POST');
    expect(jsonWrite?.headers.get('Content-Type')).toBe('application/json');
    expect(JSON.parse(String(jsonWrite?.body))).toEqual({
      title: 'Notes',
      type: 'text',
      courseId: 'c1',
    });
    expect(formWrite?.headers.has('Content-Type')).toBe(false);
    expect(formWrite?.body).toBe(form);
    expect(formWrite?.headers.get('x-csrf-token')).toBe('tok-1');
  });

  it('creating a material refetches the shown materials of every course', async () => {
    const { paths } = mockFetch({
      ...CSRF,
      'GET /api/materials?courseId=c1': () => json([]),
      'GET /api/materials?courseId=c2': () => json([]),
      'POST /api/materials': () => json({ id: 'm1' }),
    });
    const shown = render(() => [useMaterials('c1'), useMaterials('c2')]);
    await waitFor(() => expect(shown.result.current.every((q) => q.isSuccess)).toBe(true));
    const { result } = render(useCreateMaterial);
    await act(() => result.current.mutateAsync({ title: 'T' }));
    const reads = paths().filter((p) => p.startsWith('GET /api/materials'));
    expect(reads.sort()).toEqual([
      'GET /api/materials?courseId=c1',
      'GET /api/materials?courseId=c1',
      'GET /api/materials?courseId=c2',
      'GET /api/materials?courseId=c2',
    ]);
  });

  it('useAssignMaterialToStudent posts to the student and invalidates that student only', async () => {
    const { paths } = mockFetch({
      ...CSRF,
      'POST /api/students/s9/materials': () => json({ id: 'm' }),
    });
    const invalidated = spyInvalidations();
    const { result } = render(useAssignMaterialToStudent);
    await act(() => result.current.mutateAsync({ studentId: 's9', materialData: { title: 'T' } }));
    expect(paths()).toContain('POST /api/students/s9/materials');
    expect(invalidated()).toEqual([['student-materials', 's9']]);
  });

  it.each([
    [
      'useCreateCourse',
      useCreateCourse,
      'POST /api/courses',
      { title: 'T', description: 'D' },
      [['courses']],
    ],
    [
      'useUpdateCourse',
      useUpdateCourse,
      'PUT /api/courses',
      { id: 'c', title: 'T', description: 'D' },
      [['courses']],
    ],
    [
      'useEnrollStudent',
      useEnrollStudent,
      'POST /api/enrollments',
      { courseId: 'c', studentId: 's' },
      // An answer may be an invitation: the invitation lists change too.
      [['enrollments'], ['courses'], ['course-invitations']],
    ],
    [
      'useUnenrollStudent',
      useUnenrollStudent,
      'DELETE /api/enrollments?id=e1',
      'e1',
      [['enrollments'], ['courses']],
    ],
    [
      'useCreateQuiz',
      useCreateQuiz,
      'POST /api/quizzes',
      { title: 'Q', questions: [], courseId: 'c' },
      [['quizzes']],
    ],
    ['useTeacherAI', useTeacherAI, 'POST /api/teacher/ai', { type: 'insights' }, []],
  ] as const)(
    '%s sends its request and invalidates its keys',
    async (_n, hook, route, input, keys) => {
      const { paths } = mockFetch({ ...CSRF, [route]: () => json({ ok: true }) });
      const invalidated = spyInvalidations();
      const { result } = render(hook as () => { mutateAsync: (v: unknown) => Promise<unknown> });
      await act(() => result.current.mutateAsync(input));
      const csrfExpected = route.includes('/api/quizzes');
      expect(paths()).toEqual(csrfExpected ? ['GET /api/csrf/token', route] : [route]);
      expect(invalidated()).toEqual(keys);
    },
  );

  it.each([
    [
      useCreateCourse,
      'POST /api/courses',
      { title: 'T', description: '' },
      'Failed to create course',
    ],
    [
      useEnrollStudent,
      'POST /api/enrollments',
      { courseId: 'c', studentId: 's' },
      'Failed to enroll student',
    ],
    [useTeacherAI, 'POST /api/teacher/ai', { type: 'x' }, 'Napaka pri AI zahtevi učitelja'],
  ] as const)(
    'fixed-text writes ignore the server text (%#)',
    async (hook, route, input, message) => {
      mockFetch({ [route]: () => json({ error: 'server says' }, 400) });
      const { result } = render(hook as () => { mutateAsync: (v: unknown) => Promise<unknown> });
      await expect(result.current.mutateAsync(input)).rejects.toThrow(message);
    },
  );

  it('useCreateUser surfaces the answer text and never logs the password', async () => {
    const log = vi.spyOn(console, 'log').mockImplementation(() => undefined);
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    mockFetch({ 'POST /api/users': () => text('{"error":"Email already in use"}', 409) });
    const { result } = render(useCreateUser);
    await expect(
      result.current.mutateAsync({ email: 'a@b.c', name: 'A', password: 'hunter22' }),
    ).rejects.toThrow('Failed to create user: {"error":"Email already in use"}');
    const logged = JSON.stringify([...log.mock.calls, ...error.mock.calls]);
    expect(logged).toContain('409');
    expect(logged).not.toContain('hunter22');
  });

  it('useCreateUser passes network errors on', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    vi.stubGlobal('fetch', vi.fn().mockRejectedValue(new TypeError('Failed to fetch')));
    const { result } = render(useCreateUser);
    await expect(
      result.current.mutateAsync({ email: 'a@b.c', name: 'A', password: 'secret1' }),
    ).rejects.toThrow(new TypeError('Failed to fetch'));
  });

  it('saving plagiarism settings replaces the cache from the PUT answer without a second GET', async () => {
    const { paths } = mockFetch({
      ...CSRF,
      'GET /api/teacher/plagiarism-settings': () => json({ threshold: 50 }),
      'PUT /api/teacher/plagiarism-settings': () => json({ threshold: 80, saved: true }),
    });
    const { result } = render(usePlagiarismSettings);
    await waitFor(() => expect(result.current.data).toEqual({ threshold: 50 }));
    await act(() => result.current.save.mutateAsync({ threshold: 80 }));
    await waitFor(() => expect(result.current.data).toEqual({ threshold: 80, saved: true }));
    expect(paths().filter((p) => p.startsWith('GET /api/teacher'))).toHaveLength(1);
  });

  it('a failed write leaves the cache untouched', async () => {
    mockFetch({
      'GET /api/courses': () => json([{ id: 'c1' }]),
      'POST /api/courses': () => json({}, 500),
    });
    const invalidated = spyInvalidations();
    const courses = render(useCourses);
    await waitFor(() => expect(courses.result.current.isSuccess).toBe(true));
    const { result } = render(useCreateCourse);
    await expect(result.current.mutateAsync({ title: 'T', description: '' })).rejects.toThrow();
    expect(invalidated()).toEqual([]);
    expect(client.getQueryData(['courses'])).toEqual([{ id: 'c1' }]);
  });
});

describe('lists read in windows', () => {
  const windowed = (body: unknown, next?: string) =>
    new Response(JSON.stringify(body), {
      status: 200,
      headers: next
        ? { 'Content-Type': 'application/json', 'X-Next-Cursor': next }
        : { 'Content-Type': 'application/json' },
    });

  it('a canvas follows the cursors until the last window and keeps every element in order', async () => {
    const { paths } = mockFetch({
      'GET /api/groups/canvases/c1/elements': () => windowed([{ id: 'e1' }, { id: 'e2' }], '1.e2'),
      'GET /api/groups/canvases/c1/elements?cursor=1.e2': () =>
        windowed([{ id: 'e3' }, { id: 'e4' }], '2.e4'),
      'GET /api/groups/canvases/c1/elements?cursor=2.e4': () => windowed([{ id: 'e5' }]),
    });
    const { result } = render(() => useCanvasElements('c1'));
    await waitFor(() => expect(result.current.isSuccess).toBe(true));
    expect(result.current.data?.map((e) => e.id)).toEqual(['e1', 'e2', 'e3', 'e4', 'e5']);
    expect(paths()).toHaveLength(3);
  });

  it('the chat history joins its windows, counts them, and a failed window fails the read', async () => {
    const message = (id: string) => ({ id, role: 'user', content: id, createdAt: '' });
    mockFetch({
      'GET /api/ai/chat': () => windowed({ messages: [message('m1')], total: 2 }, '5.m1'),
      'GET /api/ai/chat?cursor=5.m1': () => windowed({ messages: [message('m2')], total: 2 }),
      'GET /api/groups/g1/messages': () => windowed([{ id: 'x' }], '9.x'),
      'GET /api/groups/g1/messages?cursor=9.x': () => text('boom', 500),
    });
    const history = render(() => useAIChatHistory());
    await waitFor(() => expect(history.result.current.isSuccess).toBe(true));
    expect(history.result.current.data).toEqual({
      messages: [message('m1'), message('m2')],
      total: 2,
    });
    const group = render(() => useGroupMessages('g1'));
    await waitFor(() => expect(group.result.current.isError).toBe(true));
    expect(group.result.current.error?.message).toBe('Failed to fetch group messages');
  });

  it('a cursor that comes back again ends the read instead of looping', async () => {
    const { paths } = mockFetch({
      'GET /api/peer-review/submissions': () => windowed({ submissions: [{ id: 's1' }] }, 'same'),
      'GET /api/peer-review/submissions?cursor=same': () =>
        windowed({ submissions: [{ id: 's2' }] }, 'same'),
    });
    const { result } = render(() => usePeerSubmissions());
    await waitFor(() => expect(result.current.isSuccess).toBe(true));
    expect(result.current.data?.map((s) => s.id)).toEqual(['s1', 's2']);
    expect(paths()).toHaveLength(2);
  });
});
