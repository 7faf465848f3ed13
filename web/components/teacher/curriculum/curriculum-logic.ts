/** The curriculum planner's pure rules: subjects, unit names, imports and generated quizzes. */
import type { CurriculumSubject, CurriculumUnit } from '@/hooks/useCurriculum';

export interface Subject {
  code: string;
  name: string;
}

/** Offered when the server has no subject list. */
export const FALLBACK_SUBJECTS: Subject[] = [
  { code: 'mathematics', name: 'Mathematics' },
  { code: 'science', name: 'Science' },
  { code: 'english', name: 'English' },
  { code: 'history', name: 'History' },
  { code: 'geography', name: 'Geography' },
  { code: 'biology', name: 'Biology' },
  { code: 'chemistry', name: 'Chemistry' },
  { code: 'physics', name: 'Physics' },
  { code: 'computer-science', name: 'Computer Science' },
  { code: 'art', name: 'Art' },
  { code: 'music', name: 'Music' },
  { code: 'physical-education', name: 'Physical Education' },
  { code: 'civics', name: 'Civics' },
  { code: 'economics', name: 'Economics' },
  { code: 'foreign-languages', name: 'Foreign Languages' },
];

/** The server's subjects that have a code, or the fixed list when there are none. */
export function offeredSubjects(data: unknown): Subject[] {
  const list = Array.isArray(data) ? (data as CurriculumSubject[]) : [];
  const coded = list
    .filter((s) => s && typeof s.code === 'string' && s.code)
    .map((s) => ({ code: s.code as string, name: s.name ?? (s.code as string) }));
  return coded.length > 0 ? coded : FALLBACK_SUBJECTS;
}

export function unitList(data: unknown): CurriculumUnit[] {
  return Array.isArray(data) ? (data as CurriculumUnit[]) : [];
}

export function unitName(unit: CurriculumUnit): string {
  return unit.name || unit.title || '';
}

/** A stored date as the calendar day it names (UTC), or empty. */
export function calendarDay(value: string | null | undefined): string {
  if (!value) return '';
  if (/^\d{4}-\d{2}-\d{2}$/.test(value)) return value;
  const date = new Date(value);
  return Number.isNaN(date.getTime()) ? '' : date.toISOString().slice(0, 10);
}

export const INVALID_FORMAT = 'Invalid file format. Expected JSON array or CSV with headers.';

/**
 * One CSV line split into fields: commas separate, a field in double quotes may hold commas, and
 * two double quotes inside it stand for one. Fields are trimmed.
 */
export function csvFields(line: string): string[] {
  const fields: string[] = [];
  let field = '';
  let quoted = false;
  for (let i = 0; i < line.length; i++) {
    const c = line[i];
    if (quoted) {
      if (c === '"' && line[i + 1] === '"') {
        field += '"';
        i++;
      } else if (c === '"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c === '"' && field.trim() === '') {
      quoted = true;
      field = '';
    } else if (c === ',') {
      fields.push(field.trim());
      field = '';
    } else {
      field += c;
    }
  }
  fields.push(field.trim());
  return fields;
}

/** The items of a pasted or chosen import: a JSON array, else CSV with a header line. */
export function parseImport(text: string): Record<string, unknown>[] {
  try {
    const parsed: unknown = JSON.parse(text);
    if (Array.isArray(parsed)) return parsed as Record<string, unknown>[];
  } catch {
    // Not JSON: read as CSV below.
  }
  const lines = text
    .split(/\r?\n/)
    .map((line) => line.trim())
    .filter(Boolean);
  if (lines.length < 2) throw new Error(INVALID_FORMAT);
  const columns = csvFields(lines[0] as string);
  return lines.slice(1).map((line) => {
    const values = csvFields(line);
    return Object.fromEntries(columns.map((column, i) => [column, values[i] ?? '']));
  });
}

export interface QuizQuestion {
  question: string;
  options: unknown[];
  correctAnswer: number;
}

/** The quiz that "Create Quiz from JSON" saves, or the text of the first rule the JSON breaks. */
export function quizFromJson(
  text: string,
  topic: string,
): { title: string; questions: QuizQuestion[] } | { error: string } {
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    return {
      error: 'Generated content is not valid JSON. Edit it to a JSON quiz format before creating.',
    };
  }
  const quiz = (parsed ?? {}) as {
    title?: unknown;
    questions?: unknown;
  };
  if (!Array.isArray(quiz.questions)) return { error: 'JSON must include a "questions" array.' };
  const questions = quiz.questions.map((raw) => {
    const q = (raw ?? {}) as Record<string, unknown>;
    const text = typeof q.question === 'string' ? q.question : q.prompt;
    return {
      question: typeof text === 'string' ? text : '',
      options: Array.isArray(q.options) ? q.options : [],
      correctAnswer: typeof q.correctAnswer === 'number' ? q.correctAnswer : 0,
    };
  });
  const title = typeof quiz.title === 'string' && quiz.title ? quiz.title : `Generated: ${topic}`;
  return { title, questions };
}

/**
 * How far a unit is planned, from 0 to 1: objectives written, dates set, a material and a quiz made.
 * The planner's heatmap shows it per unit.
 */
export function planCoverage(unit: CurriculumUnit): number {
  const parts = [
    Boolean(unit.learningObjectives?.trim()),
    Boolean(unit.startDate && unit.endDate),
    (unit.materials ?? 0) > 0,
    (unit.quizzes ?? 0) > 0,
  ];
  return parts.filter(Boolean).length / parts.length;
}
