import { type ReactNode, useState } from 'react';
import { SectionHeading } from '@/components/student/dashboard/sections/section-heading';
import { AISettings } from '@/components/ai/ai-settings';
import { AIInsightsSection } from '@/components/teacher/ai-insights-section';
import { InterventionHub } from '@/components/teacher/intervention-hub';
import { TeacherAIAssistant } from '@/components/teacher/teacher-ai-assistant';
import { TeacherFakeTestGenerator } from '@/components/teacher/teacher-fake-test-generator';
import { Button } from '@/components/ui/button';
import { Card, CardContent, CardDescription, CardHeader, CardTitle } from '@/components/ui/card';
import { Dialog, DialogContent, DialogTitle } from '@/components/ui/dialog';
import { useCourses } from '@/hooks';

function Overlay(props: {
  title: string;
  open: boolean;
  onClose: () => void;
  children: ReactNode;
}) {
  return (
    <Dialog open={props.open} onOpenChange={(open) => !open && props.onClose()}>
      <DialogContent
        className="max-h-[90vh] overflow-y-auto sm:max-w-3xl"
        aria-describedby={undefined}
      >
        <DialogTitle>{props.title}</DialogTitle>
        {props.children}
      </DialogContent>
    </Dialog>
  );
}

export function ToolsSection({ userId }: { userId: string }) {
  const [settingsOpen, setSettingsOpen] = useState(false);
  const [generatorOpen, setGeneratorOpen] = useState(false);
  const firstCourse = useCourses().data?.[0];
  return (
    <div className="space-y-6">
      <SectionHeading title="Orodja" line="Dodatna orodja za učitelje" />
      <div className="grid gap-4 md:grid-cols-2 xl:grid-cols-3">
        <Card>
          <CardHeader>
            <CardTitle>AI nastavitve</CardTitle>
            <CardDescription>Prilagodite AI pomočnika</CardDescription>
          </CardHeader>
          <CardContent className="space-y-4">
            <Button onClick={() => setSettingsOpen(true)}>Odpri nastavitve</Button>
            <AIInsightsSection />
            <TeacherAIAssistant />
            {firstCourse && <InterventionHub courseId={firstCourse.id} />}
          </CardContent>
        </Card>
        <Card>
          <CardHeader>
            <CardTitle>Generator testov</CardTitle>
            <CardDescription>Ustvarite praktične teste za učence</CardDescription>
          </CardHeader>
          <CardContent>
            <Button onClick={() => setGeneratorOpen(true)}>Odpri generator</Button>
          </CardContent>
        </Card>
        <Card className="hidden xl:block">
          <CardHeader>
            <CardTitle>Napredna orodja</CardTitle>
            <CardDescription>Dodatne funkcije za učitelje</CardDescription>
          </CardHeader>
          <CardContent className="flex flex-col gap-2">
            <Button variant="outline">Napredna analitika</Button>
            <Button variant="outline">Upravljanje skupin</Button>
            <Button variant="outline">Masovni uvoz</Button>
          </CardContent>
        </Card>
      </div>
      <Overlay title="AI nastavitve" open={settingsOpen} onClose={() => setSettingsOpen(false)}>
        <AISettings userId={userId} userType="teacher" onSave={() => setSettingsOpen(false)} />
      </Overlay>
      <Overlay
        title="Generator testov"
        open={generatorOpen}
        onClose={() => setGeneratorOpen(false)}
      >
        <TeacherFakeTestGenerator />
      </Overlay>
    </div>
  );
}
