/*
 * Loads a student's day rows and graded tests and derives streaks and percentages from them. The
 * functions that query the store sort their rows oldest first, and streak_facts relies on that
 * order. scored_results passes each stored review through review_percent and leaves out results
 * that yield no score.
 */
#include "domain/study_record.hpp"

#include <chrono>
#include <cmath>
#include <unordered_map>

#include <boost/json.hpp>

#include "model/relations.hpp"

namespace tavrel::domain {

using model::DailyActivity;
using model::FakeTest;
using model::FakeTestResult;

std::vector<DailyActivity> day_rows(model::Store& store, const std::string& student_id) {
  return store.dailyActivity().find_many(
      model::Query<DailyActivity>(model::eq(&DailyActivity::studentId, student_id)).order_by(&DailyActivity::date));
}

StreakFacts streak_facts(const std::vector<DailyActivity>& rows) {
  StreakFacts out;
  int run = 0;
  std::optional<std::chrono::sys_days> previous;
  for (const auto& row : rows) {
    const auto day = std::chrono::floor<std::chrono::days>(row.date);
    if (previous && day == *previous) continue;
    // Days 1, 2, 2, 3, 5 give runs of 1, 2, (skipped), 3, 1, so the longest is 3.
    run = previous && day == *previous + std::chrono::days(1) ? run + 1 : 1;
    out.longest = std::max(out.longest, run);
    previous = day;
    out.lastDay = row.date;
  }
  return out;
}

std::optional<double> review_percent(const std::string& review_json) {
  boost::system::error_code ec;
  auto parsed = boost::json::parse(review_json, ec);
  if (ec || !parsed.is_array()) return std::nullopt;
  int graded = 0, correct = 0;
  for (const auto& item : parsed.as_array()) {
    const auto* object = item.if_object();
    const auto* verdict = object ? object->if_contains("isCorrect") : nullptr;
    // Ungraded items count neither as right nor wrong: five items with three right, one wrong and
    // one ungraded give 75.
    if (!verdict || !verdict->is_bool()) continue;
    ++graded;
    if (verdict->get_bool()) ++correct;
  }
  if (graded == 0) return std::nullopt;
  return 100.0 * correct / graded;
}

std::vector<ScoredResult> scored_results(model::Store& store, const std::string& student_id) {
  auto results = store.fakeTestResult().find_many(
      model::Query<FakeTestResult>(model::eq(&FakeTestResult::userId, student_id)).order_by(&FakeTestResult::createdAt));
  // All the tests are fetched in one query and looked up by id, instead of one query per result.
  auto tests = model::index_by_id(
      store.fakeTest().find_many(model::in(&FakeTest::id, model::pluck(results, &FakeTestResult::testId))));
  std::vector<ScoredResult> out;
  for (const auto& result : results) {
    auto percent = review_percent(result.review);
    auto test = tests.find(result.testId);
    // A result whose test no longer exists is dropped too, since subject and topic come from the
    // test.
    if (!percent || test == tests.end()) continue;
    const auto& t = test->second;
    const bool generic_topic = t.topic.empty() || t.topic == "General Topic";
    out.push_back({result.createdAt, *percent, t.subject, generic_topic ? t.subject : t.topic});
  }
  return out;
}

// 66.67 becomes 667 after scaling and rounding, then 66.7.
double round1(double value) {
  return std::round(value * 10.0) / 10.0;
}

}  // namespace tavrel::domain
