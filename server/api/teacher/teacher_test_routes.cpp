/*
 * Lets a teacher have a practice test written and then give it to students, in two separate
 * requests. generate checks the fields, has the questions written on the AI call threads and
 * stores the test under the caller's id; assign takes that test's id and adds one row per student.
 * Both pass their student list through chosen_students, so neither goes ahead with a student the
 * caller does not manage, and both describe the test with test_json.
 */
#include "api/teacher/teacher_test_routes.hpp"

#include <set>

#include "api/common/ai_call.hpp"
#include "api/common/endpoint.hpp"
#include "api/common/json_body.hpp"
#include "api/common/refusal.hpp"
#include "api/common/text_checks.hpp"
#include "api/students/practice_questions.hpp"
#include "api/teacher/teacher_access.hpp"
#include "api/courses/course_fields.hpp"
#include "model/relations.hpp"

namespace tavrel::api {

namespace {

using model::FakeTest;
using model::FakeTestAssignment;

constexpr std::size_t kMaxChosenStudents = 500;

// The students named by `studentIds`, each one the caller manages; at least one.
std::vector<std::string> chosen_students(Services& services, const Staff& staff, const JsonBody& body) {
  const auto* ids = body.array("studentIds", kMaxChosenStudents);
  // A null pointer and an empty list get the same refusal, so the callers can rely on at least one
  // id.
  if (!ids || ids->empty()) refuse(400, "Choose at least one student");
  std::vector<std::string> out;
  std::set<std::string> seen;
  for (const auto& id : *ids) {
    if (!id.is_string()) body.refuse_field("studentIds", "a list of student ids");
    const std::string text(id.get_string());
    // The set spots repeats and the vector keeps the order of the request: a, b, a gives a, b.
    // Skipping here also saves a second access check for the same student.
    if (!seen.insert(text).second) continue;
    out.push_back(require_managed_student(services, staff, text).id);
  }
  return out;
}

// A field of blanks gets the same message as one left out. The length limit applies to the text
// before trimming.
std::string required_trimmed(const JsonBody& body, std::string_view name, std::string_view message) {
  auto text = trim(body.required_text(name, kMaxSubjectLength, message));
  if (text.empty()) refuse(400, message);
  return text;
}

// Describes a test for the client; `assigned` holds student ids and is empty for a test just
// generated. The grade is kept as a number but sent as text.
boost::json::object test_json(const FakeTest& test, const std::vector<std::string>& assigned) {
  boost::system::error_code ec;
  // Questions are stored as serialized JSON. Parsing with an error code instead of an exception
  // lets unreadable text become an empty list while the other fields are still sent.
  auto questions = boost::json::parse(test.questions, ec);
  boost::json::array students;
  for (const auto& id : assigned) students.emplace_back(id);
  return {{"id", test.id},
          {"subject", test.subject},
          {"topic", test.topic},
          {"grade", std::to_string(test.grade)},
          {"difficulty", test.difficulty},
          {"questions", ec || !questions.is_array() ? boost::json::value(boost::json::array{}) : questions},
          {"createdAt", model::format_iso8601(test.createdAt)},
          {"assignedStudents", std::move(students)}};
}

http::Response generate(Services& services, http::RequestContext& ctx) {
  auto staff = require_staff(services, ctx);
  auto body = JsonBody::parse(ctx);
  FakeTest test;
  test.subject = required_trimmed(body, "subject", "Subject is required");
  test.topic = required_trimmed(body, "topic", "Topic is required");
  // The grade may come as text or as a number. Text must be one or two digits, which also keeps
  // stoi within range: "7" and "07" give 7, while "7a" and "007" give 0.
  auto grade = body.field("grade");
  const std::string grade_text = grade.kind == FieldValue::Kind::Text ? grade.text : "";
  const bool digits = !grade_text.empty() && grade_text.size() <= 2 &&
                      grade_text.find_first_not_of("0123456789") == std::string::npos;
  test.grade = digits ? std::stoi(grade_text) : 0;
  if (grade.kind == FieldValue::Kind::Other) test.grade = static_cast<int>(body.integer("grade", 1, 12).value_or(0));
  // Zero marks a grade that is absent or not usable, so this one check refuses it along with
  // values such as "13".
  if (test.grade < 1 || test.grade > 12) refuse(400, "Grade must be from 1 to 12");
  test.difficulty = body.text("difficulty", 10).value_or("medium");
  if (test.difficulty != "easy" && test.difficulty != "medium" && test.difficulty != "hard")
    body.refuse_field("difficulty", "easy, medium or hard");
  // The returned ids are dropped: generating assigns the test to nobody, and the client names the
  // students again when it calls assign.
  chosen_students(services, staff, body);  // only for students the caller may test
  test.userId = staff.id();
  // The model is asked on the AI call threads, never on a worker thread.
  return run_ai_call(services, ctx, staff.id(), [&services, test](AiCall& call) mutable {
    std::string notice;
    test.questions = boost::json::serialize(
        generate_questions(call.provider, {test.subject, test.topic, test.grade, test.difficulty}, &notice));
    // Stored only after the questions are in place, so an exception while writing them leaves no
    // test behind. The answer is built from the row that create returns.
    test = services.store.fakeTest().create(test);
    boost::json::object answer{{"test", test_json(test, {})}};
    if (!notice.empty()) answer["notice"] = notice;
    return http::json_response(201, std::move(answer));
  });
}

http::Response assign(Services& services, http::RequestContext& ctx) {
  auto staff = require_staff(services, ctx);
  auto body = JsonBody::parse(ctx);
  auto test_id = body.id("testId");
  if (!test_id) refuse(400, "testId is required");
  auto test = services.store.fakeTest().find(*test_id);
  if (!test) refuse(404, "Test not found");
  // Administrators may assign any test, other staff only their own. This comes after the 404, so
  // an unknown id is reported as such.
  if (!staff.admin && test->userId != staff.id()) refuse(403, "Forbidden");
  // The whole list is checked before the first row is written, so one refused student means no
  // assignments at all.
  auto students = chosen_students(services, staff, body);
  int added = 0;
  for (const auto& student : students) {
    FakeTestAssignment assignment;
    assignment.studentId = student;
    assignment.testId = test->id;
    // The try sits inside the loop so that a repeat does not stop the rest: three students of whom
    // one already has the test give `added` 2.
    try {
      services.store.fakeTestAssignment().create(assignment);
      ++added;
    } catch (const model::UniqueViolation&) {
      // Already assigned: once per student and test.
    }
  }
  // Read back from the store to include students from earlier requests, so `assignedStudents` can
  // be longer than `assigned` suggests.
  auto assigned = model::pluck(services.store.fakeTestAssignment().find_many(
                                   model::eq(&FakeTestAssignment::testId, test->id)),
                               &FakeTestAssignment::studentId);
  return http::json_response(
      200, boost::json::object{{"success", true}, {"assigned", added}, {"test", test_json(*test, assigned)}});
}

}  // namespace

void register_teacher_tests(http::Router& router, Services& services) {
  router.route("/api/teacher/fake-tests/generate")
      .post(endpoint(services, {.log_message = "Error generating teacher test:"}, generate));
  router.route("/api/teacher/fake-tests/assign")
      .post(endpoint(services, {.log_message = "Error assigning test:"}, assign));
}

}  // namespace tavrel::api
