/*
 * Builds one record per student by merging several store queries, then derives an at-risk verdict
 * from it. class_insights() first fixes the list of students, then adds active days, test averages
 * and overdue tasks, and runs judge() last because the at-risk rule reads all of these. The text
 * methods of StudentInsight depend on the signals judge() left and on their order. class_figures()
 * condenses the finished records without touching the store, while topic_figures() queries the
 * test results itself and groups them by topic.
 */
#include "analytics/class_insights.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <set>
#include <unordered_map>

#include "domain/study_record.hpp"
#include "model/relations.hpp"
#include "model/teaching.hpp"

namespace tavrel::analytics {

namespace {

using model::Query;
using std::chrono::days;

// Bounds the activity query, so a student whose last studied day is older reads as having no
// recorded activity. It must reach back at least 13 days, or the week-before count loses rows.
constexpr int kLastActiveWindowDays = 90;

// Whole UTC days from the day of `t` to `today`.
days::rep days_before(std::chrono::sys_days today, model::Timestamp t) {
  // Flooring first makes this a count of date changes, not of 24-hour spans: 23:50 yesterday is 1
  // day before today even at 00:10. A day after `today` gives a negative number.
  return (today - std::chrono::floor<days>(t)).count();
}

}  // namespace

std::string calendar_day(model::Timestamp t) {
  return model::format_iso8601(t).substr(0, 10);
}

namespace {

// A row whose five counters are all zero is no day of study, so the mere presence of a row counts
// for nothing.
bool studied(const model::DailyActivity& row) {
  return row.pointsEarned > 0 || row.quizzesCompleted > 0 || row.materialsRead > 0 || row.cardsReviewed > 0 ||
         row.focusMinutes > 0;
}

// The at-risk rule. Tasks carry no per-student completion, so tasks that fell due count against a
// student only when their own activity stopped or fell as well; an active student is taken to be on them.
void judge(StudentInsight& s) {
  const bool idle = s.activeDaysThisWeek == 0;
  // At most half, tested without a division: after 4 days, 2 gives 4 <= 4, a drop, and 3 gives 6
  // <= 4, none. With no activity the week before there is nothing to drop from, so a student idle
  // for both weeks is idle but has no drop.
  s.activityDrop = s.activeDaysWeekBefore > 0 && s.activeDaysThisWeek * 2 <= s.activeDaysWeekBefore;
  const bool low_score = s.averageScore && *s.averageScore < kLowScore;
  // The order of these pushes is the order of urgency; suggestedAction() and the `overdue` test
  // below read only the front.
  if (s.overdueTasks > 0 && (idle || s.activityDrop)) s.signals.push_back(Signal::OverdueTasks);
  if (s.activityDrop) s.signals.push_back(Signal::ActivityDrop);
  if (low_score) s.signals.push_back(Signal::LowScore);
  if (s.signals.empty()) return;
  const bool very_low = s.averageScore && *s.averageScore < kVeryLowScore;
  const bool overdue = s.signals.front() == Signal::OverdueTasks;
  // A lone activity drop or an average of 45 gives Medium; an average of 39, overdue tasks or two
  // signals together give High.
  s.risk = overdue || very_low || s.signals.size() > 1 ? Risk::High : Risk::Medium;
}

}  // namespace

const char* risk_name(Risk risk) {
  switch (risk) {
    case Risk::High:
      return "high";
    case Risk::Medium:
      return "medium";
    case Risk::None:
      break;
  }
  return "none";
}

const char* signal_name(Signal signal) {
  switch (signal) {
    case Signal::OverdueTasks:
      return "overdue-tasks";
    case Signal::ActivityDrop:
      return "activity-drop";
    case Signal::LowScore:
      return "low-score";
  }
  return "";
}

std::string StudentInsight::reason() const {
  std::string out;
  for (const auto signal : signals) {
    if (!out.empty()) out += "; ";
    switch (signal) {
      case Signal::OverdueTasks:
        out += "zamujene naloge: " + std::to_string(overdueTasks);
        // Without a drop, judge() can only have added this signal for an idle week, so the text
        // may say there was no activity in 7 days.
        if (!activityDrop) out += ", brez aktivnosti v zadnjih 7 dneh";
        break;
      case Signal::ActivityDrop:
        out += "padec aktivnosti: aktivni dnevi ta teden " + std::to_string(activeDaysThisWeek) + ", prejšnji teden " +
               std::to_string(activeDaysWeekBefore);
        break;
      case Signal::LowScore:
        // The average is set here, since judge() adds LowScore only after checking that it exists.
        out += "nizko povprečje praktičnih testov: " + std::to_string(std::lround(*averageScore)) + " %";
        break;
    }
  }
  // Changes a single byte, which is enough as long as each phrase above starts with an ASCII
  // letter.
  if (!out.empty()) out[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(out[0])));
  return out;
}

std::string StudentInsight::suggestedAction() const {
  if (signals.empty()) return "";
  // Only the most pressing signal gives advice: overdue tasks together with a low score yield just
  // the reminder.
  switch (signals.front()) {
    case Signal::OverdueTasks:
      return "Pošljite opomnik za zamujene naloge in se dogovorite za nov rok";
    case Signal::ActivityDrop:
      return "Pošljite spodbudno sporočilo in preverite, ali učenec potrebuje pomoč";
    case Signal::LowScore:
      return "Dodelite dodatno vadbo iz tem z najnižjimi rezultati";
  }
  return "";
}

std::string StudentInsight::lastActivityText(model::Timestamp now) const {
  if (!lastActive) return "Ni zabeležene aktivnosti";
  const auto ago = days_before(std::chrono::floor<days>(now), *lastActive);
  if (ago <= 0) return "danes";
  if (ago == 1) return "včeraj";
  if (ago == 2) return "pred 2 dnevoma";
  return "pred " + std::to_string(ago) + " dnevi";
}

std::vector<StudentInsight> class_insights(model::Repositories& store, const std::vector<model::Course>& courses,
                                           model::Timestamp now) {
  const auto course_ids = model::pluck(courses, &model::Course::id);
  if (course_ids.empty()) return {};
  // Holds pointers into `courses`, so the caller's vector must stay unchanged during the call.
  std::unordered_map<std::string, const model::Course*> course_by_id;
  for (const auto& c : courses) course_by_id.emplace(c.id, &c);

  const auto enrollments = store.courseEnrollment().find_many(
      Query<model::CourseEnrollment>(model::in(&model::CourseEnrollment::courseId, course_ids))
          .order_by(&model::CourseEnrollment::enrolledAt));
  const auto student_ids = model::pluck(enrollments, &model::CourseEnrollment::studentId);
  auto users = model::index_by_id(store.user().find_many(model::in(&model::User::id, student_ids)));

  std::vector<StudentInsight> out;
  // Maps a student id to a position in `out`. Positions stay valid while the vector grows, where
  // pointers would not; nothing may reorder or remove entries later on.
  std::unordered_map<std::string, std::size_t> slot;
  for (const auto& id : student_ids) {
    auto user = users.find(id);
    // Enrolled users of another role, or without a user record, get no slot, and the later steps
    // leave them out.
    if (user == users.end() || user->second.role != "STUDENT") continue;
    slot.emplace(id, out.size());
    StudentInsight insight;
    insight.id = id;
    insight.name = user->second.name.value_or(user->second.email);
    out.push_back(std::move(insight));
  }
  if (out.empty()) return out;
  const auto kept_ids = model::pluck(out, &StudentInsight::id);

  // Which course's tasks concern whom.
  std::map<std::string, std::vector<std::size_t>> students_of_course;
  for (const auto& e : enrollments) {
    auto s = slot.find(e.studentId);
    if (s == slot.end()) continue;
    students_of_course[e.courseId].push_back(s->second);
    // at() finds the course because the enrollments were queried by these same course ids.
    out[s->second].courseTitles.push_back(course_by_id.at(e.courseId)->title);
  }

  const auto today = std::chrono::floor<days>(now);
  for (const auto& row : store.dailyActivity().find_many(
           Query<model::DailyActivity>(model::in(&model::DailyActivity::studentId, kept_ids) &&
                                       model::ge(&model::DailyActivity::date, model::Timestamp(today - days(kLastActiveWindowDays)))))) {
    if (!studied(row)) continue;
    auto& s = out[slot.at(row.studentId)];
    const auto ago = days_before(today, row.date);
    // Today is 0, so this week is 0 to 6 and the week before 7 to 13. Each studied row adds one,
    // which relies on one row per student and day. Days after today enter neither count.
    if (ago >= 0 && ago < 7) ++s.activeDaysThisWeek;
    if (ago >= 7 && ago < 14) ++s.activeDaysWeekBefore;
    if (!s.lastActive || row.date > *s.lastActive) s.lastActive = row.date;
  }

  std::unordered_map<std::string, double> score_sum;
  for (const auto& result : store.fakeTestResult().find_many(
           Query<model::FakeTestResult>(model::in(&model::FakeTestResult::userId, kept_ids) &&
                                        model::ge(&model::FakeTestResult::createdAt, now - days(kScoreWindowDays))))) {
    auto percent = domain::review_percent(result.review);
    if (!percent) continue;  // nothing in it was graded
    ++out[slot.at(result.userId)].testsTaken;
    score_sum[result.userId] += *percent;
  }
  for (auto& s : out) {
    // Each graded test weighs the same however many questions it had: 80 and 50 per cent average
    // to 65. Without a graded test the average stays unset, which judge() doesn't treat as low.
    if (s.testsTaken > 0) s.averageScore = domain::round1(score_sum[s.id] / s.testsTaken);
  }

  // Due dates are compared as text, which matches date order for year-month-day strings. Called on
  // the 20th, the window runs from the 6th to the 19th: 14 days, without today.
  const std::string due_before = calendar_day(now);
  const std::string due_since = calendar_day(now - days(kOverdueWindowDays));
  for (const auto& task : model::courseTasks(store.database())
                              .find_many(model::in(&model::CourseTask::courseId, course_ids))) {
    if (!task.dueDate || *task.dueDate >= due_before || *task.dueDate < due_since) continue;
    // A course without kept students yields an empty list here, so its tasks count for no one.
    for (auto i : students_of_course[task.courseId]) ++out[i].overdueTasks;
  }

  for (auto& s : out) judge(s);
  return out;
}

std::vector<TopicFigure> topic_figures(model::Repositories& store, const std::vector<std::string>& student_ids,
                                       model::Timestamp now) {
  if (student_ids.empty()) return {};
  const auto results = store.fakeTestResult().find_many(
      Query<model::FakeTestResult>(model::in(&model::FakeTestResult::userId, student_ids) &&
                                   model::ge(&model::FakeTestResult::createdAt, now - days(kScoreWindowDays))));
  const auto tests = model::index_by_id(store.fakeTest().find_many(
      model::in(&model::FakeTest::id, model::pluck(results, &model::FakeTestResult::testId))));
  std::map<std::pair<std::string, std::string>, std::pair<double, int>> sums;
  for (const auto& result : results) {
    auto percent = domain::review_percent(result.review);
    auto test = tests.find(result.testId);
    if (!percent || test == tests.end()) continue;
    // Reached only for a graded result with a known test, so no entry keeps a count of 0 and the
    // division below is sound.
    auto& [sum, count] = sums[{test->second.subject, test->second.topic}];
    sum += *percent;
    ++count;
  }
  // The map yields topics by subject and then topic, and the stable sort keeps that order among
  // topics with equally many attempts.
  std::vector<TopicFigure> out;
  for (const auto& [key, figures] : sums) {
    out.push_back({key.first, key.second, domain::round1(figures.first / figures.second), figures.second});
  }
  // Most attempted first: the topics that say the most about the class.
  std::stable_sort(out.begin(), out.end(),
                   [](const TopicFigure& a, const TopicFigure& b) { return a.attempts > b.attempts; });
  return out;
}

ClassFigures class_figures(const std::vector<StudentInsight>& students) {
  ClassFigures f;
  f.students = static_cast<int>(students.size());
  int scored = 0;
  double score_sum = 0;
  for (const auto& s : students) {
    if (s.activeDaysThisWeek > 0) ++f.activeThisWeek;
    // A student who studied only in the week before is neither active nor inactive here; that
    // student shows up under activityDrop.
    if (s.activeDaysThisWeek == 0 && s.activeDaysWeekBefore == 0) ++f.inactive;
    if (s.activityDrop) ++f.activityDrop;
    if (s.overdueTasks > 0) ++f.withOverdueTasks;
    if (s.risk == Risk::High) ++f.highRisk;
    if (s.risk == Risk::Medium) ++f.mediumRisk;
    if (s.averageScore) {
      ++scored;
      score_sum += *s.averageScore;
      if (*s.averageScore < kLowScore) ++f.lowScore;
    }
  }
  // A mean of averages, so each student with a score weighs the same: 90 from ten tests and 50
  // from one give 70.
  if (scored) f.averageScore = std::round(score_sum / scored * 10) / 10;
  return f;
}

}  // namespace tavrel::analytics
