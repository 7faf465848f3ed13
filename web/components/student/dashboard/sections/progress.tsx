import { SectionHeading } from '@/components/student/dashboard/sections/section-heading';
import {
  GamificationDashboard,
  GlobalRankWidget,
  KnowledgeHeatmap,
  StudyPathTimeline,
} from '@/components/student/dashboard/slots';
import { Card, CardContent, CardDescription, CardHeader, CardTitle } from '@/components/ui/card';

export function ProgressSection({ studentId }: { studentId: string }) {
  return (
    <div className="space-y-6">
      <SectionHeading title="Moj napredek" line="Sledite svojemu učenju" />
      <div className="grid gap-6 lg:grid-cols-3">
        <Card>
          <CardHeader>
            <CardTitle>Toplotna karta znanja</CardTitle>
            <CardDescription>Vizualizacija vašega napredka</CardDescription>
          </CardHeader>
          <CardContent>
            <KnowledgeHeatmap studentId={studentId} />
          </CardContent>
        </Card>
        <Card>
          <CardHeader>
            <CardTitle>Študijski načrt</CardTitle>
            <CardDescription>Vaš pot do cilja</CardDescription>
          </CardHeader>
          <CardContent>
            <StudyPathTimeline goal="Matura 2026 - Matematika" />
          </CardContent>
        </Card>
        <Card>
          <CardHeader>
            <CardTitle>Globalni rang</CardTitle>
            <CardDescription>Primerjava s sošolci</CardDescription>
          </CardHeader>
          <CardContent>
            <GlobalRankWidget studentId={studentId} />
          </CardContent>
        </Card>
      </div>
      <Card>
        <CardHeader>
          <CardTitle>Dosežki in gamifikacija</CardTitle>
          <CardDescription>Vaši dosežki in napredek</CardDescription>
        </CardHeader>
        <CardContent>
          <GamificationDashboard studentId={studentId} />
        </CardContent>
      </Card>
    </div>
  );
}
