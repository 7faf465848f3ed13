#include "api/students/student_routes.hpp"

#include "api/common/endpoint.hpp"
#include "api/common/json_body.hpp"
#include "api/common/refusal.hpp"
#include "api/common/session_guard.hpp"
#include "model/relations.hpp"

namespace tavrel::api {

namespace {

using model::FakeTest;
using model::FakeTestAssignment;

constexpr std::size_t kMaxSubjectLength = 200;
constexpr std::size_t kMaxDifficultyLength = 50;
constexpr std::int64_t kMaxGrade = 13;

http::Response profile(Services& services, http::RequestContext& ctx) {
  auto session = require_session(services, ctx, "Unauthorized - Please log in");
  auto row = services.store.studentProfile().find_by_student_id(session.user.id);
  if (!row) refuse(404, "Student profile not found");
  return http::json_response(200, row->to_json());
}

http::Response assigned_tests(Services& services, http::RequestContext& ctx) {
  auto session = require_session(services, ctx);
  auto assignments = services.store.fakeTestAssignment().find_many(
      model::Query<FakeTestAssignment>(model::eq(&FakeTestAssignment::studentId, session.user.id)));
  auto tests = model::index_by_id(services.store.fakeTest().find_many(
      model::in(&FakeTest::id, model::pluck(assignments, &FakeTestAssignment::testId))));
  boost::json::array out;
  out.reserve(assignments.size());
  for (const auto& assignment : assignments) {
    auto json = assignment.to_json();
    auto it = tests.find(assignment.testId);
    json["test"] = it == tests.end() ? boost::json::value(nullptr) : boost::json::value(it->second.to_json());
    out.push_back(std::move(json));
  }
  return http::json_response(200, out);
}

// No question generator runs: every generated test holds this one sample question.
const std::string& sample_questions() {
  static const std::string text = boost::json::serialize(
      boost::json::array{boost::json::object{{"type", "short-answer"}, {"question", "Primer vprašanja"}}});
  return text;
}

http::Response generate_test(Services& services, http::RequestContext& ctx) {
  auto session = require_session(services, ctx);
  auto body = JsonBody::parse(ctx);
  FakeTest test;
  test.subject = body.text("subject", kMaxSubjectLength).value_or("General");
  test.topic = body.text("topic", kMaxSubjectLength).value_or("General Topic");
  test.grade = static_cast<int>(body.integer("grade", 1, kMaxGrade).value_or(8));
  test.difficulty = body.text("difficulty", kMaxDifficultyLength).value_or("medium");
  test.questions = sample_questions();
  test.userId = session.user.id;
  test = services.store.fakeTest().create(test);
  return http::json_response(201, test.to_json());
}

}  // namespace

void register_students(http::Router& router, Services& services) {
  router.route("/api/students/profile")
      .get(endpoint(services,
                    {.log_message = "Error fetching student profile:", .operation = "GET /api/students/profile"},
                    [&services](http::RequestContext& ctx) { return profile(services, ctx); }));
  router.route("/api/students/assigned-tests")
      .get(endpoint(services, {.log_message = "Error fetching assigned tests:"},
                    [&services](http::RequestContext& ctx) { return assigned_tests(services, ctx); }));
  router.route("/api/students/fake-tests/generate")
      .post(endpoint(services, {.log_message = "Error generating fake test:"},
                     [&services](http::RequestContext& ctx) { return generate_test(services, ctx); }));
}

}  // namespace tavrel::api
