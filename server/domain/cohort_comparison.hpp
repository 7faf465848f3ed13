#pragma once
// A student's standing among their classmates: the cohort is every student who shares a course with
// them and has at least one graded practice test; each member's score is the mean of their test
// results. Figures are only given for a cohort of at least kMinCohort students, so no one's result
// can be told from the aggregate.
#include <string>

#include <boost/json/object.hpp>

#include "model/store.hpp"

namespace tavrel::domain {

inline constexpr int kMinCohort = 5;

// { totalStudents, classAverage, distribution, userScore, rank, percentile, message } rounded to whole
// numbers, or { error } when the cohort is too small. The percentile is the share of the cohort at or
// below the student's score, so a ranked student is never at 0; a student without results of their
// own gets the class figures only.
boost::json::object cohort_comparison(model::Store& store, const std::string& student_id);

}  // namespace tavrel::domain
