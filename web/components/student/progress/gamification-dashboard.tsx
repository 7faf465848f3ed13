import { Award, Flame, Lock, Star, Trophy, Unlock, Zap } from 'lucide-react';
import { useState } from 'react';
import {
  activityStrip,
  pointsToday,
  streakActive,
  unlockedNames,
} from '@/components/student/progress/gamification-logic';
import { SectionError } from '@/components/student/progress/section-error';
import { Badge } from '@/components/ui/badge';
import { Button } from '@/components/ui/button';
import { Card, CardContent, CardDescription, CardHeader, CardTitle } from '@/components/ui/card';
import {
  Dialog,
  DialogContent,
  DialogDescription,
  DialogHeader,
  DialogTitle,
} from '@/components/ui/dialog';
import { DialogActions } from '@/components/ui/dialog-actions';
import { Spinner } from '@/components/ui/spinner';
import { useGamification, useUnlockFeature } from '@/hooks/useProgressViews';
import { cn } from '@/lib/utils';
import { OfflineEmpty, waitsForNetwork } from '@/components/student/offline-state';

type Unlockable = NonNullable<
  NonNullable<ReturnType<typeof useGamification>['data']>['availableUnlocks']
>[number];

/** Streak, points, achievements, feature unlocks and the week's activity of the signed-in student. */
export function GamificationDashboard({ studentId }: { studentId: string }) {
  const query = useGamification(studentId);
  const unlock = useUnlockFeature(studentId);
  const [picked, setPicked] = useState<Unlockable | null>(null);

  if (waitsForNetwork(query)) {
    return (
      <Card>
        <CardHeader>
          <CardTitle>Achievement Center</CardTitle>
        </CardHeader>
        <CardContent>
          <OfflineEmpty />
        </CardContent>
      </Card>
    );
  }
  if (query.isError) {
    return (
      <Card>
        <CardHeader>
          <CardTitle>Achievement Center</CardTitle>
        </CardHeader>
        <CardContent>
          <SectionError
            message="Your achievements could not be loaded."
            retryLabel="Try again"
            onRetry={() => void query.refetch()}
          />
        </CardContent>
      </Card>
    );
  }
  if (!studentId || !query.data) {
    return (
      <Card>
        <CardHeader>
          <CardTitle>Achievement Center</CardTitle>
        </CardHeader>
        <CardContent className="flex items-center gap-2 text-sm text-muted-foreground">
          <Spinner />
          Loading your achievements...
        </CardContent>
      </Card>
    );
  }

  const data = query.data;
  const active = streakActive(data);
  const unlocked = unlockedNames(data);
  const totalPoints = data.profile?.totalPoints ?? 0;
  const achievements = data.achievements ?? [];
  const stillLocked = picked && !unlocked.includes(picked.name) ? picked : null;

  return (
    <div className="space-y-6">
      <div className="grid gap-4 sm:grid-cols-2 xl:grid-cols-4">
        <div
          data-testid="streak-tile"
          className={cn(
            'rounded-lg p-4',
            active
              ? 'bg-gradient-to-br from-orange-500 to-red-600 text-white'
              : 'bg-muted text-foreground',
          )}
        >
          <p className="flex items-center gap-2 text-sm font-medium">
            <Flame aria-hidden="true" className="size-4" /> Study Streak
          </p>
          <p className="text-3xl font-bold">{data.profile?.currentStreak ?? 0}</p>
          <p className="text-xs">Best: {data.profile?.longestStreak ?? 0} days</p>
          {active && (
            <p className="mt-2 text-xs">🔥 Keep it up! Study today to maintain your streak!</p>
          )}
        </div>
        <Figure
          icon={Star}
          title="Total Points"
          value={totalPoints}
          note="Earn more by studying!"
        />
        <Figure
          icon={Trophy}
          title="Achievements"
          value={achievements.length}
          note="Keep unlocking!"
        />
        <Figure
          icon={Zap}
          title="Today's Activity"
          value={pointsToday(data)}
          note="Points earned today"
        />
      </div>

      <Card>
        <CardHeader>
          <CardTitle className="flex items-center gap-2">
            <Award aria-hidden="true" className="size-5" /> Recent Achievements
          </CardTitle>
          <CardDescription>Your latest unlocked achievements and milestones</CardDescription>
        </CardHeader>
        <CardContent>
          {achievements.length === 0 ? (
            <p className="text-sm text-muted-foreground">
              No achievements yet. Start studying to unlock your first achievement!
            </p>
          ) : (
            <ul className="grid gap-3 sm:grid-cols-2 lg:grid-cols-3">
              {achievements.slice(0, 6).map((a) => (
                <li key={a.name} className="flex items-start gap-3 rounded-lg border p-3">
                  <span aria-hidden="true" className="text-2xl">
                    {a.icon}
                  </span>
                  <div className="min-w-0 flex-1">
                    <p className="font-medium">{a.name}</p>
                    <p className="text-xs text-muted-foreground">{a.description}</p>
                  </div>
                  <Badge variant="success">Unlocked</Badge>
                </li>
              ))}
            </ul>
          )}
        </CardContent>
      </Card>

      <Card>
        <CardHeader>
          <CardTitle>Feature Unlocks</CardTitle>
          <CardDescription>
            Unlock special features and AI assistants with your points
          </CardDescription>
        </CardHeader>
        <CardContent>
          <ul className="grid gap-3 sm:grid-cols-2">
            {(data.availableUnlocks ?? []).map((u) => {
              const isUnlocked = unlocked.includes(u.name);
              return (
                <li
                  key={u.name}
                  className={cn(
                    'flex items-start gap-3 rounded-lg border p-3',
                    isUnlocked
                      ? 'border-green-600/40 bg-green-50 dark:bg-green-950/30'
                      : 'bg-muted/40',
                  )}
                >
                  {isUnlocked ? (
                    <Unlock aria-label="Unlocked" className="mt-1 size-4 text-green-700" />
                  ) : (
                    <Lock aria-label="Locked" className="mt-1 size-4 text-muted-foreground" />
                  )}
                  <div className="min-w-0 flex-1 space-y-1">
                    <p className="font-medium">{u.displayName}</p>
                    <p className="text-xs text-muted-foreground">{u.description}</p>
                    <Badge variant="outline">{u.pointsRequired} pts</Badge>
                  </div>
                  {!isUnlocked && (
                    <Button
                      size="sm"
                      disabled={totalPoints < u.pointsRequired}
                      onClick={() => setPicked(u)}
                    >
                      Unlock
                    </Button>
                  )}
                </li>
              );
            })}
          </ul>
        </CardContent>
      </Card>

      <Card>
        <CardHeader>
          <CardTitle>Activity Calendar</CardTitle>
          <CardDescription>Your study activity over the last 7 days</CardDescription>
        </CardHeader>
        <CardContent>
          <ol className="grid grid-cols-7 gap-1 sm:gap-2">
            {activityStrip(data.recentActivities).map((day) => (
              <li
                key={day.date.toISOString()}
                data-testid="activity-day"
                aria-current={day.today ? 'date' : undefined}
                className={cn(
                  'flex flex-col items-center rounded-md border p-1 text-xs sm:p-2',
                  day.today && 'border-2 border-primary',
                )}
              >
                <span>{day.weekday}</span>
                <span aria-label={day.active ? 'active' : 'inactive'}>
                  {day.active ? '✅' : '❌'}
                </span>
                {day.points !== null && <span>+{day.points}</span>}
              </li>
            ))}
          </ol>
        </CardContent>
      </Card>

      <Dialog
        open={!!stillLocked}
        onOpenChange={(open) => {
          if (!open) setPicked(null);
        }}
      >
        {stillLocked && (
          <DialogContent>
            <DialogHeader>
              <DialogTitle>Unlock {stillLocked.displayName}</DialogTitle>
              <DialogDescription>{stillLocked.description}</DialogDescription>
            </DialogHeader>
            <DialogActions
              submitText={`Unlock (${stillLocked.pointsRequired} pts)`}
              pendingText="Unlocking..."
              pending={unlock.isPending}
              onSubmit={() => unlock.mutate(stillLocked.name)}
            />
          </DialogContent>
        )}
      </Dialog>
    </div>
  );
}

function Figure({
  icon: Icon,
  title,
  value,
  note,
}: {
  icon: typeof Star;
  title: string;
  value: number;
  note: string;
}) {
  return (
    <div className="rounded-lg bg-muted p-4">
      <p className="flex items-center gap-2 text-sm font-medium">
        <Icon aria-hidden="true" className="size-4" /> {title}
      </p>
      <p className="text-3xl font-bold">{value}</p>
      <p className="text-xs text-muted-foreground">{note}</p>
    </div>
  );
}
