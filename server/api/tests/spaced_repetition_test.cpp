// The flashcard schedule: intervals and due times for each rating, from new and from seasoned cards.
#include <gtest/gtest.h>

#include "api/flashcards/review_schedule.hpp"

using namespace tavrel;
using namespace std::chrono;
using api::next_review;
using api::ScheduleState;

namespace {

const model::Timestamp kNow = model::timestamp_from_ms(1'765'800'000'000);  // 2025-12-15T12:00:00Z

struct Case {
  const char* name;
  ScheduleState before;
  int quality;
  int interval;          // days
  minutes due_after;     // from now
  int repetitions;
  double ease;
};

}  // namespace

TEST(ReviewSchedule, RatingsGiveTheseIntervalsAndDueTimes) {
  const ScheduleState fresh{};
  const Case cases[] = {
      {"new card forgotten", fresh, 0, 0, minutes(10), 0, 1.96},
      {"new card hard to recall", fresh, 1, 0, minutes(10), 0, 2.18},
      {"new card recalled", fresh, 2, 1, days(1), 1, 2.36},
      {"new card easy", fresh, 3, 1, days(1), 1, 2.5},
      {"new card perfect", fresh, 4, 1, days(1), 1, 2.6},
      {"second recall", {2.5, 1, 1}, 3, 6, days(6), 2, 2.5},
      {"third recall grows by the ease", {2.5, 2, 6}, 3, 15, days(15), 3, 2.5},
      {"perfect third recall grows more", {2.5, 2, 6}, 4, 16, days(16), 3, 2.6},
      {"seasoned card forgotten comes back today", {2.5, 5, 40}, 0, 0, minutes(10), 0, 1.96},
      {"ease never falls below its floor", {1.3, 3, 10}, 2, 13, days(13), 4, 1.3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto next = next_review(c.before, c.quality, kNow);
    EXPECT_EQ(next.state.interval, c.interval);
    EXPECT_EQ(next.due, kNow + c.due_after);
    EXPECT_EQ(next.state.repetitions, c.repetitions);
    EXPECT_NEAR(next.state.easeFactor, c.ease, 1e-9);
  }
}

TEST(ReviewSchedule, StreakOfGoodRatingsGrowsIntervalsAndForgettingResetsThem) {
  ScheduleState state{};
  std::vector<int> intervals;
  for (int i = 0; i < 5; ++i) {
    state = next_review(state, 3, kNow).state;
    intervals.push_back(state.interval);
  }
  EXPECT_EQ(intervals, (std::vector<int>{1, 6, 15, 38, 95}));
  state = next_review(state, 0, kNow).state;
  EXPECT_EQ(state.interval, 0);
  state = next_review(state, 2, kNow).state;
  EXPECT_EQ(state.interval, 1);  // relearnt from the start, with the lowered ease kept
  EXPECT_LT(state.easeFactor, 2.5);
}

TEST(ReviewSchedule, IntervalsStopAtTenYears) {
  auto next = next_review({2.5, 20, 3000}, 4, kNow);
  EXPECT_EQ(next.state.interval, 3650);
}
