import {
  INVALID_FORMAT,
  offeredSubjects,
  parseImport,
  quizFromJson,
} from '@/components/teacher/curriculum/curriculum-logic';
import { describe, expect, it } from 'vitest';

describe('parseImport', () => {
  it.each([
    ['a JSON array as it is', '[{"title":"A"}]', [{ title: 'A' }]],
    ['CSV rows under the header', 'title,type\r\nIntro,text\n', [{ title: 'Intro', type: 'text' }]],
    ['a missing field as empty', 'title,type\nIntro', [{ title: 'Intro', type: '' }]],
    [
      'a quoted field with commas and doubled quotes',
      'title,content\n"Uvod, del 1","Rekel je ""da"""',
      [{ title: 'Uvod, del 1', content: 'Rekel je "da"' }],
    ],
    ['an empty JSON array as no items', '[]', []],
  ])('reads %s', (_, text, items) => {
    expect(parseImport(text)).toEqual(items);
  });

  it.each([
    ['a JSON object', '{"title":"A"}'],
    ['a header alone', 'title,type'],
    ['nothing', '  \n '],
  ])('refuses %s', (_, text) => {
    expect(() => parseImport(text)).toThrow(INVALID_FORMAT);
  });
});

describe('quizFromJson', () => {
  it('takes a prompt for the question and 0 for a correct answer that is not a number', () => {
    expect(
      quizFromJson(
        '{"questions":[{"prompt":"2+2?","options":["4"],"correctAnswer":"4"}]}',
        'Algebra',
      ),
    ).toEqual({
      title: 'Generated: Algebra',
      questions: [{ question: '2+2?', options: ['4'], correctAnswer: 0 }],
    });
  });

  it('names the first rule the text breaks', () => {
    expect(quizFromJson('not json', 'x')).toEqual({
      error: 'Generated content is not valid JSON. Edit it to a JSON quiz format before creating.',
    });
    expect(quizFromJson('{"title":"T"}', 'x')).toEqual({
      error: 'JSON must include a "questions" array.',
    });
  });
});

describe('offeredSubjects', () => {
  it('falls back to the fixed fifteen, Mathematics first, and drops subjects without a code', () => {
    expect(offeredSubjects(undefined)).toHaveLength(15);
    expect(offeredSubjects([])[0]).toEqual({ code: 'mathematics', name: 'Mathematics' });
    expect(offeredSubjects([{ name: 'No code' }, { code: 'art', name: 'Art' }])).toEqual([
      { code: 'art', name: 'Art' },
    ]);
  });
});
