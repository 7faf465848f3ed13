/*
 * Serves a signed-in student's profile and assigned tests. Neither handler accepts a student id
 * from the request; the session's user id keys the queries. The stored profile is enriched before
 * it is sent, with streaks checked against recent activity and a progress entry per course.
 * Assignments are matched in memory to their tests, whose answer keys are stripped. Both handlers
 * run through endpoint, and a refusal ends them early.
 */
#include "api/students/student_routes.hpp"

#include <set>

#include "api/common/endpoint.hpp"
#include "api/common/json_body.hpp"
#include "api/common/refusal.hpp"
#include "api/common/session_guard.hpp"
#include "domain/answer_keys.hpp"
#include "domain/study_activity.hpp"
#include "model/relations.hpp"

namespace tavrel::api {

namespace {

using model::FakeTest;
using model::FakeTestAssignment;

// { courseId, progress } per enrolled course, in whole per cent: a completed Progress row is 100.
boost::json::array course_progress(model::Store& store, const std::string& user_id) {
  auto enrollments = store.courseEnrollment().find_many(
      model::Query<model::CourseEnrollment>(model::eq(&model::CourseEnrollment::studentId, user_id)));
  std::set<std::string> completed;
  for (const auto& row : store.progress().find_many(model::Query<model::Progress>(
           model::eq(&model::Progress::userId, user_id) && model::eq(&model::Progress::completed, true)))) {
    completed.insert(row.courseId);
  }
  boost::json::array out;
  std::set<std::string> seen;
  for (const auto& enrollment : enrollments) {
    // A course enrolled in twice is listed once, at its first place: enrollments A, B, A with a
    // completed row for B give A 0 and B 100.
    if (!seen.insert(enrollment.courseId).second) continue;
    out.push_back(boost::json::object{{"courseId", enrollment.courseId},
                                      {"progress", completed.contains(enrollment.courseId) ? 100 : 0}});
  }
  return out;
}

http::Response profile(Services& services, http::RequestContext& ctx) {
  auto session = require_session(services, ctx, "Unauthorized - Please log in");
  auto row = services.store.studentProfile().find_by_student_id(session.user.id);
  if (!row) refuse(404, "Student profile not found");
  auto json = row->to_json();
  // record_study_action writes the stored streak when the student acts, so after missed days it is
  // out of date. current_streak turns such a value into 0 for the response; the row itself is not
  // updated here.
  json["currentStreak"] = domain::current_streak(services.store, session.user.id, row->currentStreak);
  json["learningStreak"] = domain::current_streak(services.store, session.user.id, row->learningStreak);
  json["progress"] = course_progress(services.store, session.user.id);
  return http::json_response(200, std::move(json));
}

http::Response assigned_tests(Services& services, http::RequestContext& ctx) {
  auto session = require_session(services, ctx);
  auto assignments = services.store.fakeTestAssignment().find_many(
      model::Query<FakeTestAssignment>(model::eq(&FakeTestAssignment::studentId, session.user.id)));
  // One query fetches the tests of these assignments, and the index by id then serves the loop
  // below without a query per assignment.
  auto tests = model::index_by_id(services.store.fakeTest().find_many(
      model::in_related(&FakeTest::id, &FakeTestAssignment::testId,
                        model::eq(&FakeTestAssignment::studentId, session.user.id))));
  boost::json::array out;
  out.reserve(assignments.size());
  for (const auto& assignment : assignments) {
    auto json = assignment.to_json();
    auto it = tests.find(assignment.testId);
    if (it == tests.end()) {
      // An assignment whose test is not found stays in the list, with an explicit null.
      json["test"] = nullptr;
    } else {
      // Not answered yet: the questions without their keys.
      auto test = it->second.to_json();
      // Set after to_json so that the stripped list is the one that ends up under "questions".
      test["questions"] = domain::without_answer_keys(it->second.questions);
      json["test"] = std::move(test);
    }
    out.push_back(std::move(json));
  }
  return http::json_response(200, std::move(out));
}

}  // namespace

void register_students(http::Router& router, Services& services) {
  router.route("/api/students/profile")
      .get(endpoint(
          services,
          {.log_message = "Error fetching student profile:", .operation = "GET /api/students/profile"},
          profile));
  router.route("/api/students/assigned-tests")
      .get(endpoint(services, {.log_message = "Error fetching assigned tests:"}, assigned_tests));
}

}  // namespace tavrel::api
