import { SectionHeading } from '@/components/student/dashboard/sections/section-heading';
import { GamificationDashboard } from '@/components/student/progress/gamification-dashboard';
import { GlobalRankWidget } from '@/components/student/progress/global-rank-widget';
import { KnowledgeHeatmap } from '@/components/student/progress/knowledge-heatmap';
import { StudyPathTimeline } from '@/components/student/progress/study-path-timeline';
import { SectionBoundary } from '@/components/section-boundary';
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
            <SectionBoundary>
              <KnowledgeHeatmap studentId={studentId} />
            </SectionBoundary>
          </CardContent>
        </Card>
        <Card>
          <CardHeader>
            <CardTitle>Študijski načrt</CardTitle>
            <CardDescription>Vaš pot do cilja</CardDescription>
          </CardHeader>
          <CardContent>
            <SectionBoundary>
              <StudyPathTimeline goal="Matura 2026 - Matematika" />
            </SectionBoundary>
          </CardContent>
        </Card>
        <Card>
          <CardHeader>
            <CardTitle>Globalni rang</CardTitle>
            <CardDescription>Primerjava s sošolci</CardDescription>
          </CardHeader>
          <CardContent>
            <SectionBoundary>
              <GlobalRankWidget studentId={studentId} />
            </SectionBoundary>
          </CardContent>
        </Card>
      </div>
      <Card>
        <CardHeader>
          <CardTitle>Dosežki in gamifikacija</CardTitle>
          <CardDescription>Vaši dosežki in napredek</CardDescription>
        </CardHeader>
        <CardContent>
          <SectionBoundary>
            <GamificationDashboard studentId={studentId} />
          </SectionBoundary>
        </CardContent>
      </Card>
    </div>
  );
}
