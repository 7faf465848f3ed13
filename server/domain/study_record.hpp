#pragma once
// Reading a student's stored study record: the day rows, the graded practice tests with their per
// cent scores and topics, and the streak figures derived from the day rows.
#include <optional>
#include <string>
#include <vector>

#include "model/store.hpp"

namespace tavrel::domain {

// The caller's day rows, oldest first.
std::vector<model::DailyActivity> day_rows(model::Store& store, const std::string& student_id);

// Streak figures from day rows (oldest first): the longest run of consecutive UTC days, and the day
// of the latest row.
struct StreakFacts {
  int longest = 0;
  std::optional<model::Timestamp> lastDay;
};
StreakFacts streak_facts(const std::vector<model::DailyActivity>& rows);

// One graded practice test of a student.
struct ScoredResult {
  model::Timestamp at{};
  double percent = 0;  // of the graded questions
  std::string subject;
  std::string topic;  // the test's topic, or its subject when the topic is the generic default
};

// The student's results that have at least one graded question, oldest first.
std::vector<ScoredResult> scored_results(model::Store& store, const std::string& student_id);

// Per cent of correct answers among the graded questions of a stored review (a JSON array of
// { isCorrect } items; an item whose isCorrect is not a boolean was not graded); nullopt when
// nothing was graded or the review is unreadable.
std::optional<double> review_percent(const std::string& review_json);

// The value rounded to one decimal.
double round1(double value);

}  // namespace tavrel::domain
