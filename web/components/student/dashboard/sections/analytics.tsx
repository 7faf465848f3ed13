import { SectionHeading } from '@/components/student/dashboard/sections/section-heading';
import {
  LearningSuggestions,
  PeerComparison,
  ProgressChart,
  WeaknessAnalysisChart,
} from '@/components/student/dashboard/slots';
import { Tabs, TabsContent, TabsList, TabsTrigger } from '@/components/ui/tabs';
import { useAnalyticsComparison, useAnalyticsProgress, useAnalyticsSuggestions } from '@/hooks';

export function AnalyticsSection() {
  // All three are requested when the section opens, whichever tab shows.
  const progress = useAnalyticsProgress();
  const suggestions = useAnalyticsSuggestions();
  const comparison = useAnalyticsComparison();
  return (
    <div className="space-y-6">
      <SectionHeading
        title="Analitika učenja"
        line="Sledite svojemu napredku in dobite vpoglede za boljše učenje"
      />
      <Tabs defaultValue="progress">
        <TabsList className="h-auto flex-wrap">
          <TabsTrigger value="progress">Napredek v času</TabsTrigger>
          <TabsTrigger value="suggestions">Predlogi za učenje</TabsTrigger>
          <TabsTrigger value="weakness">Problematična področja</TabsTrigger>
          <TabsTrigger value="comparison">Primerjava s sošolci</TabsTrigger>
        </TabsList>
        <TabsContent value="progress">
          <ProgressChart data={progress.data} isLoading={progress.isLoading} />
        </TabsContent>
        <TabsContent value="suggestions">
          <LearningSuggestions
            suggestions={suggestions.data ?? []}
            isLoading={suggestions.isLoading}
          />
        </TabsContent>
        <TabsContent value="weakness">
          <WeaknessAnalysisChart />
        </TabsContent>
        <TabsContent value="comparison">
          <PeerComparison data={comparison.data} isLoading={comparison.isLoading} />
        </TabsContent>
      </Tabs>
    </div>
  );
}
