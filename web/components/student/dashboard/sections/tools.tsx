import { SectionHeading } from '@/components/student/dashboard/sections/section-heading';
import { VoiceInputOutput } from '@/components/ai/voice-input-output';
import { FocusMode } from '@/components/student/focus-mode';
import { OfflineMode } from '@/components/student/offline-mode';
import { StudyPlanner } from '@/components/student/study-planner';
import { Card, CardContent, CardDescription, CardHeader, CardTitle } from '@/components/ui/card';
import { cn } from '@/lib/utils';

const TOOLS = [
  { title: 'Fokus način', line: 'Brez motenj učenje s Pomodoro tehniko', body: <FocusMode /> },
  { title: 'Načrtovalnik učenja', line: 'Planirajte svoje učne seje', body: <StudyPlanner /> },
  // Video notes come with the video player; until then the card is left out.
  { title: 'Offline način', line: 'Učenje brez internetne povezave', body: <OfflineMode /> },
  {
    title: 'Glasovni vnos/izhod',
    line: 'Uporabite glas za interakcijo',
    body: <VoiceInputOutput />,
    wide: true,
  },
];

export function ToolsSection() {
  return (
    <div className="space-y-6">
      <SectionHeading title="Učna orodja" line="Dodatna orodja za boljše učenje" />
      <div className="grid items-start gap-6 xl:grid-cols-2">
        {TOOLS.map(({ title, line, body, wide }) => (
          <Card key={title} className={cn(wide && 'xl:col-span-2')}>
            <CardHeader>
              <CardTitle>{title}</CardTitle>
              <CardDescription>{line}</CardDescription>
            </CardHeader>
            <CardContent className="px-3 sm:px-6">{body}</CardContent>
          </Card>
        ))}
      </div>
    </div>
  );
}
