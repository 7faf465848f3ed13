import { VideoHub } from '@/components/video/video-hub';

export default function VideoHubPage() {
  return <VideoHub />;
}
