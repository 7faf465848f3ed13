/*
 * Turns one study action into changes to the student's day row, point totals and streak. The
 * public overload taking a store opens a locking transaction and calls the one taking
 * repositories, which does the work. That one locks the user row, makes the day, analytics and
 * profile rows that are not there yet, then applies counters, points and, on the day's first
 * action, the streak. The rows have to exist first, because the later SQL updates change nothing
 * where no row matches.
 */
#include "domain/study_activity.hpp"

#include <algorithm>
#include <chrono>

#include "model/errors.hpp"
#include "model/statement.hpp"

namespace tavrel::domain {

namespace {

using model::DailyActivity;
using model::Query;
using model::Timestamp;

constexpr std::chrono::days kDay{1};

// Matches the date by equality, so `day` must be a UTC midnight as returned by utc_day_of.
std::optional<DailyActivity> day_row(model::Repositories& tx, const std::string& student_id, Timestamp day) {
  return tx.dailyActivity().find_first(
      Query<DailyActivity>(model::eq(&DailyActivity::studentId, student_id) && model::eq(&DailyActivity::date, day)));
}

// The day row's counter of this kind of action, and how much one action adds to it.
std::pair<const char*, std::int64_t> day_counter(StudyAction action, int amount) {
  switch (action) {
    case StudyAction::CardReviewed:
    case StudyAction::CardForgotten:
      return {"cards_reviewed", 1};
    case StudyAction::FocusSession:
      return {"focus_minutes", std::max(amount, 0)};
    case StudyAction::PracticeTest:
      return {"quizzes_completed", 1};
    case StudyAction::MaterialRead:
      return {"materials_read", 1};
  }
  // Reached only for a value outside the enum: adding 0 leaves the counter as it was.
  return {"cards_reviewed", 0};
}

void count_in_day_row(model::Repositories& tx, const std::string& student_id, Timestamp day, StudyAction action,
                      int amount) {
  // A column name cannot be a bound parameter, so it is joined into the text; it comes only from
  // the literals in day_counter.
  const auto [column, step] = day_counter(action, amount);
  tx.database().execute({std::string("UPDATE daily_activities SET ") + column + " = " + column +
                                " + :p0 WHERE student_id = :p1 AND activity_date = :p2",
                            {step, student_id, model::to_ms(day)}});
}

}  // namespace

// floor rounds towards the earlier day, also for times before 1970.
Timestamp utc_day_of(Timestamp t) {
  return std::chrono::floor<std::chrono::days>(t);
}

int points_for(StudyAction action, int amount) {
  switch (action) {
    case StudyAction::CardReviewed:
      return 2;
    case StudyAction::CardForgotten:
      return 1;
    case StudyAction::FocusSession:
      // 47 minutes give 9 points, 3 minutes still give 1, and anything from 120 minutes gives 24.
      return std::clamp(amount / 5, 1, 24);  // one per five minutes, two hours at most
    case StudyAction::PracticeTest:
      // Ten points for taking the test plus one per full ten per cent: a score of 87 gives 18.
      return 10 + std::clamp(amount, 0, 100) / 10;
    case StudyAction::MaterialRead:
      return 1;
  }
  return 0;
}

RecordedActivity record_study_action(model::Repositories& tx, const std::string& student_id, StudyAction action,
                                     int amount, Timestamp now) {
  // The student's row stays locked to the end, so two actions of one student run one after the other:
  // the day's row is made once and no points are lost.
  auto user = tx.user().find_for_update(student_id);
  if (!user) throw model::StoreError("no such student");
  const Timestamp today = utc_day_of(now);
  auto day = day_row(tx, student_id, today);
  // Remembered before the row is made, as the streak step below depends on it.
  const bool first_today = !day;
  if (!day) {
    DailyActivity fresh;
    fresh.studentId = student_id;
    fresh.date = today;
    day = tx.dailyActivity().create(fresh);
  }
  auto analytics = tx.userAnalytics().find_by_user_id(student_id);
  if (!analytics) {
    model::UserAnalytics fresh;
    fresh.userId = student_id;
    analytics = tx.userAnalytics().create(fresh);
  }
  // Students get their profile with their first action; other roles have none.
  if (user->role == "STUDENT" && !tx.studentProfile().find_by_student_id(student_id)) {
    model::StudentProfile profile;
    profile.studentId = student_id;
    tx.studentProfile().create(profile);
  }

  RecordedActivity out;
  // Only what still fits under the cap is awarded: with 195 points earned today, a test worth 18
  // gives min(200, 213) - 195 = 5. The outer max keeps the award at 0 if the row already holds
  // more than the cap.
  out.pointsAwarded = std::max(0, std::min(kDailyPointCap, day->pointsEarned + points_for(action, amount)) -
                                      day->pointsEarned);
  auto& db = tx.database();
  // The action is counted even when the cap leaves no points for it.
  count_in_day_row(tx, student_id, today, action, amount);
  if (out.pointsAwarded > 0) {
    const std::int64_t added = out.pointsAwarded;
    // Writes this one field and not the whole row: `day` was read before count_in_day_row ran, so
    // its counters are out of date by now.
    tx.dailyActivity().update_fields(day->id, {model::set(&DailyActivity::pointsEarned, day->pointsEarned + out.pointsAwarded)});
    db.execute({"UPDATE user_analytics SET total_points = total_points + :p0 WHERE user_id = :p1", {added, student_id}});
    db.execute(
        {"UPDATE student_profiles SET total_points = total_points + :p0 WHERE student_id = :p1", {added, student_id}});
  }
  db.execute({"UPDATE student_profiles SET last_activity = :p0 WHERE student_id = :p1",
              {model::to_ms(now), student_id}});
  if (action == StudyAction::PracticeTest) {
    // The running mean is written before the count grows (MySQL applies assignments in order).
    const std::int64_t percent = std::clamp(amount, 0, 100);
    // A mean of 80 over 3 tests and a new score of 100 give (80 * 3 + 100) / 4 = 85.
    db.execute({"UPDATE student_profiles SET average_score = (average_score * completed_quizzes + :p0) / "
                "(completed_quizzes + 1), completed_quizzes = completed_quizzes + 1 WHERE student_id = :p1",
                {percent, student_id}});
    // The mean was computed in the database, so the profile is read again to copy the new value to
    // the analytics row.
    if (auto profile = tx.studentProfile().find_by_student_id(student_id)) {
      db.execute({"UPDATE user_analytics SET average_score = :p0 WHERE user_id = :p1",
                  {profile->averageScore, student_id}});
    }
  }

  const int stored = analytics->currentStreak;
  if (!first_today) {
    // Today's row exists here, so current_streak returns the stored value, or 0 if that is not
    // positive; the max turns 0 into 1, since today itself counts.
    out.streak = std::max(1, current_streak(tx, student_id, stored, now));
    return out;
  }
  // Only the action that opened the day moves the streak, so it grows once per day.
  const bool active_yesterday =
      tx.dailyActivity().count(Query<DailyActivity>(model::eq(&DailyActivity::studentId, student_id) &&
                                                    model::ge(&DailyActivity::date, today - kDay) &&
                                                    model::lt(&DailyActivity::date, today))) > 0;
  // A stored 4 becomes 5 if yesterday has a row; after a gap the count restarts at 1, whatever was
  // stored.
  out.streak = active_yesterday ? stored + 1 : 1;
  const std::int64_t streak = out.streak;
  db.execute({"UPDATE user_analytics SET current_streak = :p0 WHERE user_id = :p1", {streak, student_id}});
  db.execute({"UPDATE student_profiles SET current_streak = :p0, learning_streak = :p1 WHERE student_id = :p2",
              {streak, streak, student_id}});
  return out;
}

RecordedActivity record_study_action(model::Store& store, const std::string& student_id, StudyAction action,
                                     int amount, Timestamp now) {
  RecordedActivity out;
  // Tries at most three times, each in a new transaction, and only for a unique violation; other
  // errors, such as an unknown student, go straight to the caller.
  for (int attempt = 1;; ++attempt) {
    try {
      store.transaction([&](model::Repositories& tx) { out = record_study_action(tx, student_id, action, amount, now); },
                        model::TransactionMode::Locking);
      return out;
    } catch (const model::UniqueViolation&) {
      // A row of the student made outside this path in the meantime: the next round finds it.
      if (attempt == 3) throw;
    }
  }
}

// Looks for a row dated yesterday or today. With the last activity on Monday, the streak still
// stands on Tuesday and reads 0 on Wednesday. The stored value is not changed here; the next
// recorded action restarts it.
int current_streak(model::Repositories& store, const std::string& student_id, int stored_streak, Timestamp now) {
  if (stored_streak <= 0) return 0;
  const Timestamp yesterday = utc_day_of(now) - kDay;
  const bool recent = store.dailyActivity().count(Query<DailyActivity>(
                          model::eq(&DailyActivity::studentId, student_id) && model::ge(&DailyActivity::date, yesterday) &&
                          model::lt(&DailyActivity::date, yesterday + 2 * kDay))) > 0;
  return recent ? stored_streak : 0;
}

}  // namespace tavrel::domain
