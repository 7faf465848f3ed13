import { useSearchParams } from 'react-router';
import { ObserverView } from '@/components/parent/observer-view';

export default function ObserverPage() {
  const [params] = useSearchParams();
  return (
    <ObserverView studentId={params.get('studentId') ?? ''} token={params.get('token') ?? ''} />
  );
}
