/*
 * Places a student among the people who share a course with them, by mean test score. classmates
 * gathers the members, cohort_comparison turns each member's results into a mean, and the figures
 * it reports all come from that one map. Too few members with results give an error object
 * instead, and a student without results gets the class figures but no score, rank or percentile.
 */
#include "domain/cohort_comparison.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include <boost/json.hpp>

#include "domain/study_record.hpp"
#include "model/relations.hpp"

namespace tavrel::domain {

namespace {

using model::CourseEnrollment;

// Everyone enrolled in a course the student is enrolled in, the student included.
std::set<std::string> classmates(model::Store& store, const std::string& student_id) {
  auto rows = store.courseEnrollment().find_many(model::Query<CourseEnrollment>(
      model::in_related(&CourseEnrollment::courseId, &CourseEnrollment::courseId,
                        model::eq(&CourseEnrollment::studentId, student_id))));
  std::set<std::string> out;
  // Someone who shares two courses with the student has two rows; the set keeps one, so nobody is
  // scored twice.
  for (const auto& row : rows) out.insert(row.studentId);
  return out;
}

}  // namespace

boost::json::object cohort_comparison(model::Store& store, const std::string& student_id) {
  std::map<std::string, double> scores;  // member -> mean per cent
  for (const auto& member : classmates(store, student_id)) {
    const auto results = scored_results(store, member);
    // Members without results are left out instead of counting as zero, which also avoids dividing
    // by zero below.
    if (results.empty()) continue;
    double sum = 0;
    for (const auto& r : results) sum += r.percent;
    scores[member] = sum / static_cast<double>(results.size());
  }
  const int total = static_cast<int>(scores.size());
  // Counts members with results, not everyone enrolled, so a large class with few tests taken
  // still gets the error.
  if (total < kMinCohort) {
    return {{"error", "Za primerjavo potrebujete vsaj " + std::to_string(kMinCohort) +
                          " sošolcev z rezultati testov v skupnih predmetih."}};
  }
  double sum = 0;
  int excellent = 0, good = 0, average = 0, needs_improvement = 0;
  for (const auto& [member, score] : scores) {
    sum += score;
    // The bands are tried from the top on the unrounded mean: 89.6 counts as good.
    if (score >= 90) ++excellent;
    else if (score >= 70) ++good;
    else if (score >= 50) ++average;
    else ++needs_improvement;
  }
  // A mean of the members' means, so each weighs the same however many tests they took.
  const double class_average = sum / total;
  boost::json::object out{{"totalStudents", total},
                          {"classAverage", std::lround(class_average)},
                          {"distribution",
                           {{"excellent", excellent},
                            {"good", good},
                            {"average", average},
                            {"needsImprovement", needs_improvement}}}};
  auto mine = scores.find(student_id);
  if (mine == scores.end()) {
    out["message"] = "Rešite praktični test, da vidite svoje mesto v razredu.";
    return out;
  }
  // Equal scores share a rank. With 90, 80, 80 and 60, a student at 80 has one higher and three at
  // or below, counting themselves: rank 2, percentile 75.
  int higher = 0, at_or_below = 0;
  for (const auto& [member, score] : scores) {
    if (score > mine->second) ++higher;
    else ++at_or_below;
  }
  out["userScore"] = std::lround(mine->second);
  out["rank"] = higher + 1;
  // The floor of 1 matters in large cohorts: last of 250 is 0.4 per cent, which would round to 0.
  out["percentile"] = std::max<long>(1, std::lround(100.0 * at_or_below / total));
  out["message"] = mine->second >= class_average ? "Vaš rezultat je nad razrednim povprečjem. Odlično delo!"
                                                 : "Vaš rezultat je pod razrednim povprečjem. Z nekaj vaje ga boste dohiteli!";
  return out;
}

}  // namespace tavrel::domain
