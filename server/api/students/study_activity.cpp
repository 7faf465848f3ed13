/*
 * Records a student's study actions as daily points, running totals, an average test score and a
 * streak of active days. record_study_action first makes sure the day, analytics and profile rows
 * exist, then adds points up to the daily cap and copies what was really added into the totals.
 * Whether the call created the day's row decides if it may move the streak. Requests may run at
 * the same time, so row creation leans on unique keys and the point updates are done in SQL.
 * current_streak reads a stored streak back and drops it to 0 once a full day was missed.
 */
#include "api/students/study_activity.hpp"

#include <algorithm>
#include <chrono>

#include "model/errors.hpp"
#include "model/statement.hpp"

namespace tavrel::api {

namespace {

using model::DailyActivity;
using model::Query;
using model::Timestamp;

constexpr std::chrono::days kDay{1};
// Compare-and-set rounds before giving up under extreme contention.
constexpr int kMaxAttempts = 50;

// Creates the row unless another request did so first; true when this call created it.
template <class E, class Find>
bool ensure_row(const model::Repository<E>& repo, E fresh, Find find) {
  // The lookup merely saves a failed insert. Two requests can both find nothing here; the table's
  // unique key then lets one create succeed and the other end in UniqueViolation, so at most one
  // of them gets true.
  if (find()) return false;
  try {
    repo.create(std::move(fresh));
    return true;
  } catch (const model::UniqueViolation&) {
    return false;
  }
}

std::optional<DailyActivity> day_row(model::Store& store, const std::string& student_id, Timestamp day) {
  return store.dailyActivity().find_first(
      Query<DailyActivity>(model::eq(&DailyActivity::studentId, student_id) && model::eq(&DailyActivity::date, day)));
}

// Adds up to `points` to the day's row without passing the cap; returns what was added.
int add_capped_points(model::Store& store, const std::string& student_id, Timestamp day, int points) {
  for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
    // Read again in each round, because a failed update means the row changed after the last read.
    auto row = day_row(store, student_id, day);
    if (!row) throw model::StoreError("the day's activity row vanished");
    const int target = std::min(kDailyPointCap, row->pointsEarned + points);
    // With 3 points left under the cap, an action worth 10 adds 3; at the cap it adds 0. Returning
    // here also means the update below always sets a higher value, so a matching row counts as
    // changed.
    if (target <= row->pointsEarned) return 0;
    // The old value in the WHERE clause makes this a compare-and-set: if another request changed
    // the points since the read, no row matches and the loop tries again instead of overwriting
    // them.
    const auto changed = store.database().execute(
        {"UPDATE daily_activities SET points_earned = :p0 WHERE id = :p1 AND points_earned = :p2",
         {std::int64_t{target}, row->id, std::int64_t{row->pointsEarned}}});
    if (changed > 0) return target - row->pointsEarned;
  }
  throw model::StoreError("the day's points could not be updated");
}

}  // namespace

// Actions of one UTC day share this midnight value, which day_row compares for equality.
Timestamp utc_day_of(Timestamp t) {
  return std::chrono::floor<std::chrono::days>(t);
}

// The meaning of `amount` depends on the action: minutes for a focus session, per cent for a
// practice test, unused for cards. A 27-minute session gives 27 / 5 = 5 points and a 3-minute one
// is raised to 1; a test at 87 per cent gives 10 + 8 = 18.
int points_for(StudyAction action, int amount) {
  switch (action) {
    case StudyAction::CardReviewed:
      return 2;
    case StudyAction::CardForgotten:
      return 1;
    case StudyAction::FocusSession:
      return std::clamp(amount / 5, 1, 24);  // one per five minutes, two hours at most
    case StudyAction::PracticeTest:
      return 10 + std::clamp(amount, 0, 100) / 10;
  }
  return 0;
}

RecordedActivity record_study_action(model::Store& store, const std::string& student_id, StudyAction action,
                                     int amount, Timestamp now) {
  const Timestamp today = utc_day_of(now);
  DailyActivity fresh;
  fresh.studentId = student_id;
  fresh.date = today;
  // Has to run before add_capped_points, which throws when the day's row is missing. The result is
  // kept for the streak decision at the end.
  const bool first_today =
      ensure_row(store.dailyActivity(), fresh, [&] { return day_row(store, student_id, today).has_value(); });

  model::UserAnalytics analytics;
  analytics.userId = student_id;
  ensure_row(store.userAnalytics(), analytics, [&] { return store.userAnalytics().find_by_user_id(student_id); });
  // Students get their profile with their first action; other roles have none.
  auto user = store.user().find(student_id);
  if (user && user->role == "STUDENT") {
    model::StudentProfile profile;
    profile.studentId = student_id;
    ensure_row(store.studentProfile(), profile,
               [&] { return store.studentProfile().find_by_student_id(student_id); });
  }

  RecordedActivity out;
  out.pointsAwarded = add_capped_points(store, student_id, today, points_for(action, amount));
  auto& db = store.database();
  // The totals grow by the capped amount, not by what the action was worth, and are incremented in
  // SQL so that parallel requests do not lose each other's points.
  if (out.pointsAwarded > 0) {
    const std::int64_t added = out.pointsAwarded;
    db.execute({"UPDATE user_analytics SET total_points = total_points + :p0 WHERE user_id = :p1", {added, student_id}});
    db.execute(
        {"UPDATE student_profiles SET total_points = total_points + :p0 WHERE student_id = :p1", {added, student_id}});
  }
  // Written even when the cap left nothing to award.
  db.execute({"UPDATE student_profiles SET last_activity = :p0 WHERE student_id = :p1",
              {model::to_ms(now), student_id}});
  if (action == StudyAction::PracticeTest) {
    // The running mean is written before the count grows (MySQL applies assignments in order).
    const std::int64_t percent = std::clamp(amount, 0, 100);
    // An average of 80 over 3 tests and a new 100 give (80 * 3 + 100) / 4 = 85. Were the count
    // raised first, the same formula would give (80 * 4 + 100) / 5 = 84.
    db.execute({"UPDATE student_profiles SET average_score = (average_score * completed_quizzes + :p0) / "
                "(completed_quizzes + 1), completed_quizzes = completed_quizzes + 1 WHERE student_id = :p1",
                {percent, student_id}});
      // The new mean was computed in SQL, so it is read back before it is copied to the analytics
      // row. Users without a student profile skip this.
      if (auto profile = store.studentProfile().find_by_student_id(student_id)) {
      db.execute({"UPDATE user_analytics SET average_score = :p0 WHERE user_id = :p1",
                  {profile->averageScore, student_id}});
    }
  }

  const int stored = store.userAnalytics().find_by_user_id(student_id)->currentStreak;
  if (!first_today) {
    // The student has acted today, so the answer is at least 1, even if the request that opened
    // the day has not written its streak yet.
    out.streak = std::max(1, current_streak(store, student_id, stored, now));
    return out;
  }
  // Only the action that opened the day moves the streak, so it grows once per day.
  const bool active_yesterday =
      store.dailyActivity().count(Query<DailyActivity>(model::eq(&DailyActivity::studentId, student_id) &&
                                                       model::ge(&DailyActivity::date, today - kDay) &&
                                                       model::lt(&DailyActivity::date, today))) > 0;
  // A stored streak of 4 becomes 5 after activity yesterday; if the last activity was two days ago
  // it restarts at 1.
  out.streak = active_yesterday ? stored + 1 : 1;
  const std::int64_t streak = out.streak;
  db.execute({"UPDATE user_analytics SET current_streak = :p0 WHERE user_id = :p1", {streak, student_id}});
  db.execute({"UPDATE student_profiles SET current_streak = :p0, learning_streak = :p1 WHERE student_id = :p2",
              {streak, streak, student_id}});
  return out;
}

int current_streak(model::Store& store, const std::string& student_id, int stored_streak, Timestamp now) {
  if (stored_streak <= 0) return 0;
  const Timestamp yesterday = utc_day_of(now) - kDay;
  // The range covers yesterday and today, so a streak survives until a whole UTC day passes
  // without activity. On a Wednesday, a row from Tuesday keeps a streak of 6, while a latest row
  // from Monday gives 0.
  const bool recent = store.dailyActivity().count(Query<DailyActivity>(
                          model::eq(&DailyActivity::studentId, student_id) && model::ge(&DailyActivity::date, yesterday) &&
                          model::lt(&DailyActivity::date, yesterday + 2 * kDay))) > 0;
  return recent ? stored_streak : 0;
}

}  // namespace tavrel::api
