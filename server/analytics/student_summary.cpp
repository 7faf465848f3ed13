/*
 * Gathers one student's enrollments, progress, test results, focus sessions and assigned tests
 * into a StudentSummary and turns that into JSON. summarize_student() loads results and
 * assignments before the tests, so that one query fetches the tests both refer to. The recent
 * activities come from three sources and are merged, sorted and cut, and only then is the last
 * active time read from the front. to_json() merely reshapes the finished summary and needs no
 * store.
 */
#include "analytics/student_summary.hpp"

#include "domain/study_record.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <set>

namespace tavrel::analytics {

namespace {

using model::eq;
using model::ge;
using model::in;
using model::Query;

// A span of 24 hours, so the windows below roll back from `now` to the minute and don't start at
// midnight.
constexpr auto kDay = std::chrono::hours(24);

boost::json::value time_json(const std::optional<model::Timestamp>& t) {
  return t ? boost::json::value(model::format_iso8601(*t)) : boost::json::value(nullptr);
}

// Gives null for a missing value, so the key stays in the answer. Both arms are wrapped because
// the conditional operator needs one common type.
template <class T>
boost::json::value optional_text(const std::optional<T>& v) {
  return v ? boost::json::value(*v) : boost::json::value(nullptr);
}

}  // namespace

boost::json::object StudentSummary::to_json() const {
  boost::json::array activities;
  for (const auto& a : recentActivities) {
    // Boost.JSON makes an object of a braced list only when each element is a pair that starts
    // with a string; an element of another shape would turn the whole list into an array.
    activities.push_back({{"id", a.id},
                          {"type", a.type},
                          {"description", a.description},
                          {"timestamp", model::format_iso8601(a.timestamp)},
                          {"courseName", optional_text(a.courseName)}});
  }
  boost::json::array upcoming;
  for (const auto& u : upcomingAssignments) {
    upcoming.push_back({{"id", u.id},
                        {"title", u.title},
                        {"courseName", u.courseName},
                        {"dueDate", time_json(u.dueDate)},
                        {"status", u.status}});
  }
  // The names under "progress" differ from the fields: "assignments" carries the number of graded
  // tests of the last 7 days and "quizzes" their 30-day average in per cent.
  return {{"id", id},
          {"name", name},
          {"email", email},
          {"lastActive", time_json(lastActive)},
          {"progress",
           {{"overall", overallProgress},
            {"courses", activeCourses},
            {"assignments", assignmentsThisWeek},
            {"quizzes", recentAverage}}},
          {"recentActivities", std::move(activities)},
          {"upcomingAssignments", std::move(upcoming)}};
}

StudentSummary summarize_student(model::Repositories& store, const model::User& student, model::Timestamp now) {
  StudentSummary s;
  s.id = student.id;
  s.name = student.name.value_or("");
  s.email = student.email;

  // Courses: active enrollments, and the share of them completed.
  auto enrollments = store.courseEnrollment().find_many(
      Query<model::CourseEnrollment>(eq(&model::CourseEnrollment::studentId, student.id)));
  std::vector<std::string> course_ids;
  for (const auto& e : enrollments) {
    if (e.status == "active") ++s.activeCourses;
    // Takes each enrollment whatever its status, so the progress figure below divides by more than
    // the active courses.
    course_ids.push_back(e.courseId);
  }
  std::map<std::string, std::string> course_titles;
  for (const auto& c : store.course().find_many(Query<model::Course>(in(&model::Course::id, course_ids))))
    course_titles[c.id] = c.title;
  // A set, so several completed rows for one course count once; courses the student isn't enrolled
  // in are ignored when `done` is summed.
  std::set<std::string> completed;
  for (const auto& p : store.progress().find_many(Query<model::Progress>(
           eq(&model::Progress::userId, student.id) && eq(&model::Progress::completed, true)))) {
    completed.insert(p.courseId);
  }
  if (!course_ids.empty()) {
    std::size_t done = 0;
    for (const auto& id : course_ids) done += completed.contains(id) ? 1 : 0;
    // Rounded to a whole per cent: 2 of 3 courses give 67. The check above keeps a student without
    // enrollments from causing a division by zero.
    s.overallProgress = static_cast<int>(std::lround(100.0 * static_cast<double>(done) /
                                                     static_cast<double>(course_ids.size())));
  }

  // Graded tests: this week's count and the last 30 days' average.
  auto results = store.fakeTestResult().find_many(
      Query<model::FakeTestResult>(eq(&model::FakeTestResult::userId, student.id) &&
                                   ge(&model::FakeTestResult::createdAt, now - 30 * kDay))
          .order_by(&model::FakeTestResult::createdAt, model::Order::Desc));
  // A stored score counts correct answers; the per cent comes from the graded questions of the
  // review, and a test with nothing graded counts for neither figure.
  std::map<std::string, double> percent_of;
  // Summed over the same results that enter percent_of, so the size of that map is the right
  // divisor for the average.
  double score_sum = 0;
  for (const auto& r : results) {
    auto percent = domain::review_percent(r.review);
    if (!percent) continue;
    percent_of[r.id] = *percent;
    score_sum += *percent;
    if (r.createdAt >= now - 7 * kDay) ++s.assignmentsThisWeek;
  }
  if (!percent_of.empty())
    s.recentAverage = static_cast<int>(std::lround(score_sum / static_cast<double>(percent_of.size())));

  // Ids from results and assignments go into one list, because the activities and the upcoming
  // assignments both look their tests up in `tests`.
  std::vector<std::string> test_ids;
  for (const auto& r : results) test_ids.push_back(r.testId);
  auto assignments = store.fakeTestAssignment().find_many(
      Query<model::FakeTestAssignment>(eq(&model::FakeTestAssignment::studentId, student.id)));
  for (const auto& a : assignments) test_ids.push_back(a.testId);
  std::map<std::string, model::FakeTest> tests;
  // The key is copied before the test is moved from, since a pair builds its first member first.
  for (auto& t : store.fakeTest().find_many(Query<model::FakeTest>(in(&model::FakeTest::id, test_ids))))
    tests.emplace(t.id, std::move(t));

  // Activities: graded tests, finished focus sessions and enrollments, newest first.
  for (const auto& r : results) {
    // A result whose test is no longer found still appears, under the plain name "Test" and
    // without a course name. For the others the test's subject serves as the course name.
    auto test = tests.find(r.testId);
    const std::string topic = test == tests.end() ? "Test" : test->second.topic;
    s.recentActivities.push_back({r.id, "test",
                                  "Completed test \"" + topic + "\"" +
                                      (percent_of.contains(r.id)
                                           ? " with " + std::to_string(std::lround(percent_of[r.id])) + "%"
                                           : std::string()),
                                  r.createdAt,
                                  test == tests.end() ? std::nullopt : std::optional(test->second.subject)});
  }
  // No more than kMaxActivities sessions can survive the cut below, so the query needn't fetch
  // more. A session without a completion time is placed by its creation time.
  for (const auto& f : store.focusSession().find_many(
           Query<model::FocusSession>(eq(&model::FocusSession::userId, student.id) &&
                                      ge(&model::FocusSession::createdAt, now - 30 * kDay))
               .order_by(&model::FocusSession::createdAt, model::Order::Desc)
               .limit(kMaxActivities))) {
    s.recentActivities.push_back({f.id, "focus", "Focus session of " + std::to_string(f.duration) + " minutes",
                                  f.completedAt.value_or(f.createdAt), std::nullopt});
  }
  // Enrollments have no age limit, unlike the tests and sessions, so an old one can still fill the
  // list and even set lastActive.
  for (const auto& e : enrollments) {
    auto title = course_titles.find(e.courseId);
    if (title == course_titles.end()) continue;
    s.recentActivities.push_back({e.id, "enrollment", "Enrolled in \"" + title->second + "\"", e.enrolledAt,
                                  title->second});
  }
  // Sorting has to come before the cut and before lastActive is read: the sources were appended
  // one after another, so until then the front needn't be the newest. Entries with equal times may
  // come in either order.
  std::sort(s.recentActivities.begin(), s.recentActivities.end(),
            [](const Activity& a, const Activity& b) { return a.timestamp > b.timestamp; });
  if (s.recentActivities.size() > kMaxActivities) s.recentActivities.resize(kMaxActivities);
  if (!s.recentActivities.empty()) s.lastActive = s.recentActivities.front().timestamp;

  // Assigned tests: pending until the student has a graded attempt.
  std::set<std::string> attempted;
  // Queried again without the 30-day limit of `results`, so that an older attempt still marks its
  // assignment as completed.
  for (const auto& r : store.fakeTestResult().find_many(
           Query<model::FakeTestResult>(eq(&model::FakeTestResult::userId, student.id)))) {
    attempted.insert(r.testId);
  }
  for (const auto& a : assignments) {
    auto test = tests.find(a.testId);
    if (test == tests.end()) continue;
    // Topic and subject stand in as title and course name. No due date is filled in, so to_json()
    // answers null for it.
    s.upcomingAssignments.push_back({a.id, test->second.topic, test->second.subject, std::nullopt,
                                     attempted.contains(a.testId) ? "completed" : "pending"});
  }
  return s;
}

}  // namespace tavrel::analytics
