import { describe, expect, it } from 'vitest';
import { json, mockFetch, text } from '@/test/fetch-mock';
import { cn, formatDuration, getCSRFToken } from '@/lib/utils';

describe('formatDuration', () => {
  it.each([
    [0, '00:00'],
    [undefined, '00:00'],
    [null, '00:00'],
    [Number.NaN, '00:00'],
    [Number.POSITIVE_INFINITY, '00:00'],
    [59.9, '00:59'],
    [61, '01:01'],
    [3599, '59:59'],
    [3600, '01:00:00'],
    [3725, '01:02:05'],
    [36000 + 59, '10:00:59'],
  ])('formats %s as %s', (seconds, expected) => {
    expect(formatDuration(seconds)).toBe(expected);
  });
});

describe('cn', () => {
  it('drops false values and lets the later conflicting utility win', () => {
    const hidden = false;
    expect(cn('px-2 py-1', hidden && 'hidden', 'px-4', null, undefined)).toBe('py-1 px-4');
    expect(cn('text-sm', { 'font-bold': true, italic: false })).toBe('text-sm font-bold');
  });
});

describe('getCSRFToken', () => {
  it('returns the token field of a GET to /api/csrf/token', async () => {
    const { requests } = mockFetch({ 'GET /api/csrf/token': () => json({ csrfToken: 'abc' }) });
    await expect(getCSRFToken()).resolves.toBe('abc');
    expect(requests).toHaveLength(1);
  });

  it('throws its own text on a non-2xx answer', async () => {
    mockFetch({ 'GET /api/csrf/token': () => text('nope', 500) });
    await expect(getCSRFToken()).rejects.toThrow('Failed to fetch CSRF token');
  });
});
