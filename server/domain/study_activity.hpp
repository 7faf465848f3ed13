#pragma once
// The one path through which study actions are recorded: the student's activity row for the UTC
// day (one per student and day), the points (with a daily cap) and the streak in UserAnalytics and
// StudentProfile. Each action is one transaction that locks the student's row, so concurrent actions
// never duplicate the day's row nor lose points, and a failure leaves none of its writes behind.
//
//   record_study_action(services.store, user_id, StudyAction::CardReviewed);
#include <string>

#include "model/store.hpp"

namespace tavrel::domain {

enum class StudyAction { CardReviewed, CardForgotten, FocusSession, PracticeTest, MaterialRead };

// Points a day's actions may earn at most; later actions that day still count for the streak.
inline constexpr int kDailyPointCap = 200;

// Points for one action. `amount` is the focus session's minutes or the test's per cent score.
int points_for(StudyAction action, int amount = 0);

struct RecordedActivity {
  int pointsAwarded = 0;  // after the daily cap
  int streak = 0;         // days in a row with activity, today included
};

// Records the action in a transaction of its own.
RecordedActivity record_study_action(model::Store& store, const std::string& student_id, StudyAction action,
                                     int amount = 0, model::Timestamp now = model::now());
// Records the action inside the caller's transaction (begun as TransactionMode::Locking), together with
// the caller's own writes.
RecordedActivity record_study_action(model::Repositories& tx, const std::string& student_id, StudyAction action,
                                     int amount = 0, model::Timestamp now = model::now());

// A stored streak as of `now`: it lapses to 0 once a whole UTC day has passed without activity
// (the server runs no timers, so it is judged when read).
int current_streak(model::Repositories& store, const std::string& student_id, int stored_streak,
                   model::Timestamp now = model::now());

// The UTC midnight that starts the day of `t`.
model::Timestamp utc_day_of(model::Timestamp t);

}  // namespace tavrel::domain
