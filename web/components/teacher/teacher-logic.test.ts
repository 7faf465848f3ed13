import { describe, expect, it } from 'vitest';
import { teacherFigures } from '@/components/teacher/analytics';
import { questionCount } from '@/components/teacher/course-dialogs';
import { typeForFile } from '@/components/teacher/material-types';
import { teacherSwipeTarget } from '@/components/teacher/sections';
import type { Course, Enrollment, Material } from '@/hooks';

const course = (id: string): Course => ({
  id,
  title: `Tečaj ${id}`,
  description: null,
  teacherId: 't',
  createdAt: '',
  updatedAt: '',
});
const enrollment = (courseId: string): Enrollment => ({
  id: `e-${Math.random()}`,
  courseId,
  studentId: 's',
  course: { id: courseId, title: '' },
});
const material = (courseId: string) => ({ id: `m-${Math.random()}`, courseId }) as Material;

describe('teacher analytics figures', () => {
  it('shows "/" leaders, 0 per course and 0% for a teacher without courses', () => {
    const figures = teacherFigures({ enrollments: [enrollment('x')] });
    expect(figures).toMatchObject({
      mostStudents: '/',
      mostMaterials: '/',
      averagePerCourse: 0,
      activityRate: '0%',
    });
  });

  it('rounds ten enrollments over three courses to 3 per course and 333%', () => {
    const courses = ['a', 'b', 'c'].map(course);
    const enrollments = Array.from({ length: 10 }, (_, i) => enrollment(i < 6 ? 'b' : 'a'));
    const figures = teacherFigures({ courses, enrollments });
    expect(figures.averagePerCourse).toBe(3);
    expect(figures.activityRate).toBe('333%');
    expect(figures.mostStudents).toBe('Tečaj b');
  });

  it('names the earlier course when two tie for the most materials', () => {
    const courses = ['a', 'b', 'c'].map(course);
    const materials = [material('c'), material('b'), material('c'), material('b')];
    expect(teacherFigures({ courses, materials }).mostMaterials).toBe('Tečaj b');
  });
});

describe('teacher dashboard helpers', () => {
  it.each([
    ['tools', 'left', 'overview'],
    ['overview', 'right', 'tools'],
    ['courses', 'left', 'enrollments'],
    ['plagiarism', 'left', 'overview'],
  ] as const)('a swipe %s from %s leads to %s', (from, direction, to) => {
    expect(teacherSwipeTarget(from, direction)).toBe(to);
  });

  it.each([
    ['application/pdf', 'video', 'pdf'],
    ['image/png', 'text', 'image'],
    ['video/mp4', 'pdf', 'video'],
    ['text/plain', 'video', 'video'],
  ])('a %s file chosen while the type is %s makes it %s', (media, current, expected) => {
    expect(typeForFile(media, current)).toBe(expected);
  });

  it('counts quiz questions from a list or its JSON text', () => {
    expect(questionCount('[{"q":1},{"q":2}]')).toBe(2);
    expect(questionCount([1, 2, 3])).toBe(3);
    expect(questionCount('not json')).toBe(0);
    expect(questionCount(undefined)).toBe(0);
  });
});
