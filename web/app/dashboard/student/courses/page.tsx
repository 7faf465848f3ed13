import { useParams } from 'react-router';
import { CoursePage } from '@/components/student/courses/course-page';

export default function CourseRoutePage() {
  const { id } = useParams();
  return <CoursePage courseId={id} />;
}
