import { useParams } from 'react-router';
import { MeetingRoom } from '@/components/video/meeting-room';

export default function MeetingPage() {
  const { meetingId = '' } = useParams();
  // A new room per address: another meeting's page starts from its own join card.
  return <MeetingRoom key={meetingId} id={meetingId} />;
}
