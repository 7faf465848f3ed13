import { useState } from 'react';
import { SectionHeading } from '@/components/student/dashboard/sections/section-heading';
import { shortDate } from '@/components/teacher/material-types';
import { Badge } from '@/components/ui/badge';
import { Button } from '@/components/ui/button';
import { Card, CardContent, CardDescription, CardHeader, CardTitle } from '@/components/ui/card';
import { FormField } from '@/components/ui/form-field';
import { SelectField } from '@/components/ui/select-field';
import { Textarea } from '@/components/ui/textarea';
import {
  useCourses,
  useEnrollments,
  useEnrollStudent,
  useStudents,
  useUnenrollStudent,
} from '@/hooks';

export function EnrollmentSection() {
  const enrollments = useEnrollments();
  const courses = useCourses();
  const students = useStudents();
  const enroll = useEnrollStudent();
  const unenroll = useUnenrollStudent();
  const [courseId, setCourseId] = useState('');
  const [studentId, setStudentId] = useState('');
  const [notes, setNotes] = useState('');
  const [failure, setFailure] = useState('');

  if (enrollments.isLoading)
    return <p className="text-sm text-muted-foreground">Loading enrollments...</p>;

  const submit = async () => {
    setFailure('');
    try {
      await enroll.mutateAsync({ courseId, studentId, notes });
      setCourseId('');
      setStudentId('');
      setNotes('');
    } catch (error) {
      console.error('Failed to enroll student:', error);
      setFailure((error as Error).message);
    }
  };
  const remove = async (id: string) => {
    setFailure('');
    try {
      await unenroll.mutateAsync(id);
    } catch (error) {
      console.error('Failed to unenroll student:', error);
      setFailure((error as Error).message);
    }
  };

  return (
    <div className="space-y-6">
      <SectionHeading title="Vpisovanje učencev" line="Upravljajte z vpisi učencev v predmete" />
      <Card>
        <CardHeader>
          <CardTitle>Vpiši učenca</CardTitle>
          <CardDescription>Izberite predmet in učenca za vpis</CardDescription>
        </CardHeader>
        <CardContent className="space-y-4">
          <div className="grid gap-4 md:grid-cols-2">
            <SelectField
              id="enroll-course"
              label="Predmet"
              value={courseId}
              onChange={setCourseId}
              placeholder="Izberite predmet"
              options={(courses.data ?? []).map((course) => ({
                value: course.id,
                label: course.title,
              }))}
            />
            <SelectField
              id="enroll-student"
              label="Učenec"
              value={studentId}
              onChange={setStudentId}
              placeholder="Izberite učenca"
              options={(students.data ?? []).map((student) => ({
                value: student.id,
                label: `${student.name ?? ''} (${student.email})`,
              }))}
            />
          </div>
          <FormField id="enroll-notes" label="Opombe (opcijsko)">
            <Textarea
              placeholder="Dodajte opombe o vpisu..."
              value={notes}
              onChange={(event) => setNotes(event.target.value)}
            />
          </FormField>
          <Button
            onClick={() => void submit()}
            disabled={!courseId || !studentId || enroll.isPending}
          >
            {enroll.isPending ? 'Vpisovanje...' : 'Vpiši učenca'}
          </Button>
          {failure && (
            <p role="alert" className="text-sm text-red-600">
              {failure}
            </p>
          )}
        </CardContent>
      </Card>
      <Card>
        <CardHeader>
          <CardTitle>Trenutni vpisi</CardTitle>
          <CardDescription>Seznam vseh vpisanih učencev</CardDescription>
        </CardHeader>
        <CardContent className="space-y-2">
          {enrollments.isError ? (
            <p role="alert" className="text-sm text-red-600">
              Vpisov ni bilo mogoče naložiti.
            </p>
          ) : !enrollments.data?.length ? (
            <p className="text-sm text-muted-foreground">Ni še nobenih vpisov.</p>
          ) : (
            enrollments.data.map((row) => (
              <div key={row.id} className="flex flex-wrap items-center gap-3 rounded-md border p-3">
                <div className="min-w-0 flex-1">
                  <p className="font-medium">{row.student?.name ?? row.student?.email}</p>
                  <p className="text-sm text-muted-foreground">
                    {row.course?.title} • Vpisano: {shortDate(row.enrolledAt)}
                  </p>
                  {row.notes && <p className="text-sm">Opombe: {row.notes}</p>}
                </div>
                <Badge variant="secondary">
                  {row.status === 'active' ? 'Aktiven' : row.status}
                </Badge>
                <Button
                  size="sm"
                  variant="outline"
                  disabled={unenroll.isPending}
                  onClick={() => void remove(row.id)}
                >
                  Odstrani
                </Button>
              </div>
            ))
          )}
        </CardContent>
      </Card>
    </div>
  );
}
