/*
 * Lets a signed-in student drop a test assigned to them and ask whether it has been graded. Both
 * handlers take the session first and then load the assignment through one lookup that matches
 * assignment and student together, so the later steps work on the caller's own row. Whether the
 * analysis is done is not read from the assignment: it is worked out from the results stored for
 * the assigned test.
 */
#include "api/students/assigned_test_routes.hpp"

#include "api/common/endpoint.hpp"
#include "api/common/query_params.hpp"
#include "api/common/refusal.hpp"
#include "api/common/json_body.hpp"
#include "api/common/session_guard.hpp"
#include "api/common/text_checks.hpp"

namespace tavrel::api {

namespace {

using model::FakeTestAssignment;
using model::FakeTestResult;
using model::Query;

// Another student's assignment and an id that does not exist get the same 404, so the answer does
// not tell them apart. The dereference at the end relies on refuse not returning.
FakeTestAssignment own_assignment(model::Store& store, const std::string& id, const std::string& user_id) {
  auto assignment = store.fakeTestAssignment().find_first(Query<FakeTestAssignment>(
      model::eq(&FakeTestAssignment::id, id) && model::eq(&FakeTestAssignment::studentId, user_id)));
  if (!assignment) refuse(404, "Assignment not found");
  return std::move(*assignment);
}

http::Response remove_assignment(Services& services, http::RequestContext& ctx) {
  auto session = require_session(services, ctx);
  auto assignment =
      own_assignment(services.store, JsonBody::parse_strict(ctx).required_id("assignmentId"), session.user.id);
  // The removal goes by id alone, so the ownership lookup has to come before it.
  services.store.fakeTestAssignment().remove(assignment.id);
  return http::json_response(200, boost::json::object{{"success", true}});
}

// An assigned test's analysis is complete once the student's answers to it have been graded.
http::Response analysis_state(Services& services, http::RequestContext& ctx) {
  auto session = require_session(services, ctx);
  auto id = single_query(ctx, "resultId");
  if (!id || !looks_like_id(*id)) refuse_invalid("resultId is required");
  auto assignment = own_assignment(services.store, *id, session.user.id);
  // Results are matched by test and student, not by assignment. One result is enough, and having
  // none is a normal answer of false, not an error.
  const bool graded = services.store.fakeTestResult().count(Query<FakeTestResult>(
                          model::eq(&FakeTestResult::testId, assignment.testId) &&
                          model::eq(&FakeTestResult::userId, session.user.id))) > 0;
  return http::json_response(200, boost::json::object{{"analysisComplete", graded}});
}

}  // namespace

void register_assigned_test_actions(http::Router& router, Services& services) {
  router.route("/api/students/assigned-tests")
      .del(endpoint(services, {.log_message = "Error removing assigned test:"}, remove_assignment));
  router.route("/api/students/assigned-tests/submit")
      .get(endpoint(services, {.log_message = "Error fetching test analysis:"}, analysis_state));
}

}  // namespace tavrel::api
