#pragma once
// What a student knows and what to study next, from their enrolled courses, the materials they
// opened and their graded practice tests: the per-course knowledge map, the weakest topics and
// study suggestions. A test belongs to a course when its subject or topic is the course's title
// (compared without regard to letter case).
#include <string>

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include "model/store.hpp"

namespace tavrel::domain {

// The level band of a per cent score: below 50 beginner, below 70 intermediate, below 85 advanced,
// else expert.
const char* knowledge_level(double score);

// { knowledgeMap: [CourseNode...], statistics: { totalCourses, completedCourses, completionRate,
// averageScore } }; a course counts as active (completedCourses) once it has a quiz or an opened
// material.
boost::json::object knowledge_map(model::Store& store, const std::string& student_id);

// [{ topic, average }] over the student's graded tests, weakest first, averages to one decimal.
boost::json::array weakest_topics(model::Store& store, const std::string& student_id);

// Suggestions to study next: weak topics (average below 70) first, then courses with unopened
// materials; at most five.
boost::json::array study_suggestions(model::Store& store, const std::string& student_id);

// Records that the student opened the material (the first opening only) and counts it as a study
// action. True when this was the first opening.
bool record_material_view(model::Store& store, const std::string& student_id, const std::string& material_id);

}  // namespace tavrel::domain
