import { useParams } from 'react-router';
import { InteractiveLearningPage } from '@/components/student/courses/interactive-learning-page';

export default function InteractiveLearningRoutePage() {
  const { id, materialId } = useParams();
  return <InteractiveLearningPage courseId={id} materialId={materialId} />;
}
