import type {
  ComparisonData,
  ProgressData,
  Suggestion,
} from '@/components/analytics/analytics-logic';
import { LearningSuggestions } from '@/components/analytics/learning-suggestions';
import { PeerComparison } from '@/components/analytics/peer-comparison';
import { ProgressChart } from '@/components/analytics/progress-chart';
import { WeaknessAnalysisChart } from '@/components/analytics/weakness-analysis-chart';
import { SectionBoundary } from '@/components/section-boundary';
import { SectionHeading } from '@/components/student/dashboard/sections/section-heading';
import { SectionError } from '@/components/student/progress/section-error';
import { Tabs, TabsContent, TabsList, TabsTrigger } from '@/components/ui/tabs';
import { useAnalyticsComparison, useAnalyticsProgress, useAnalyticsSuggestions } from '@/hooks';
import { OfflineEmpty, waitsForNetwork } from '@/components/student/offline-state';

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
          <SectionBoundary>
            {waitsForNetwork(progress) ? (
              <OfflineEmpty />
            ) : progress.isError ? (
              <SectionError
                message="Podatkov o napredku ni bilo mogoče naložiti."
                onRetry={() => void progress.refetch()}
              />
            ) : (
              <ProgressChart
                data={progress.data as ProgressData | undefined}
                isLoading={progress.isLoading}
              />
            )}
          </SectionBoundary>
        </TabsContent>
        <TabsContent value="suggestions">
          <SectionBoundary>
            {waitsForNetwork(suggestions) ? (
              <OfflineEmpty />
            ) : suggestions.isError ? (
              <SectionError
                message="Predlogov ni bilo mogoče naložiti."
                onRetry={() => void suggestions.refetch()}
              />
            ) : (
              <LearningSuggestions
                suggestions={(suggestions.data ?? []) as Suggestion[]}
                isLoading={suggestions.isLoading}
              />
            )}
          </SectionBoundary>
        </TabsContent>
        <TabsContent value="weakness">
          <SectionBoundary>
            <WeaknessAnalysisChart />
          </SectionBoundary>
        </TabsContent>
        <TabsContent value="comparison">
          <SectionBoundary>
            {waitsForNetwork(comparison) ? (
              <OfflineEmpty />
            ) : comparison.isError ? (
              <SectionError
                message="Primerjave ni bilo mogoče naložiti."
                onRetry={() => void comparison.refetch()}
              />
            ) : (
              <PeerComparison
                data={comparison.data as ComparisonData | undefined}
                isLoading={comparison.isLoading}
              />
            )}
          </SectionBoundary>
        </TabsContent>
      </Tabs>
    </div>
  );
}
