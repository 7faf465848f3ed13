import { useParams } from 'react-router';
import { CourseMaterialsPage } from '@/components/student/courses/course-materials-page';

export default function CourseMaterialsRoutePage() {
  const { id } = useParams();
  return <CourseMaterialsPage courseId={id} />;
}
