/*
 * Creates practice tests with AI questions, shows them to their owner and grades the answers
 * handed in. The questions are kept with their answer keys as JSON text in the test row, and the
 * keys are taken out before the questions go to the student. Grading reads the stored questions
 * again, so it does not depend on anything the client says about them beyond the answers. Each
 * submission adds a result row, and the list shows the newest one for each test.
 */
#include "api/students/fake_test_routes.hpp"

#include <algorithm>
#include <map>

#include "ai/reply_provider.hpp"
#include "api/common/ai_call.hpp"
#include "api/common/endpoint.hpp"
#include "api/common/json_body.hpp"
#include "api/common/refusal.hpp"
#include "api/common/session_guard.hpp"
#include "api/common/text_checks.hpp"
#include "api/students/practice_questions.hpp"
#include "domain/answer_keys.hpp"
#include "domain/study_activity.hpp"
#include "api/students/test_grading.hpp"
#include "api/courses/course_fields.hpp"
#include "model/relations.hpp"

namespace tavrel::api {

namespace {

using model::FakeTest;
using model::FakeTestResult;
using model::Query;

constexpr std::size_t kMaxDifficultyLength = 50;
// The refusal text in grade_of spells out this limit as 13, so the two have to change together.
constexpr std::int64_t kMaxGrade = 13;
// Counted with utf8_length, not in bytes. The refusal text in submit_test repeats the number.
constexpr std::size_t kMaxAnswerLength = 10000;

// The school grade as a number or a digit text ("7").
int grade_of(const JsonBody& body) {
  auto field = body.field("grade");
  // A request without a grade gets 8, the same default that TestRequest has.
  if (field.missing()) return 8;
  if (field.kind == FieldValue::Kind::Text) {
    const auto& text = field.text;
    // The empty check is needed because all_of is true for an empty text, and the two-character
    // limit keeps stoi far from overflow. Whatever fails becomes 0, which the range check refuses:
    // "7" and "07" give 7, while "", "7a" and "007" give 0, and "14" is refused as too large.
    const bool digits = !text.empty() && text.size() <= 2 && std::all_of(text.begin(), text.end(), ::isdigit);
    const int grade = digits ? std::stoi(text) : 0;
    if (grade < 1 || grade > kMaxGrade) body.refuse_field("grade", "a whole number from 1 to 13");
    return grade;
  }
  // A missing field was answered above, so the dereference counts on integer() either giving a
  // value or refusing the request.
  return static_cast<int>(*body.integer("grade", 1, kMaxGrade));
}

// The stored questions, each with an id (tests stored before questions had ids get q1, q2, ...).
boost::json::array questions_of(const FakeTest& test) {
  boost::system::error_code ec;
  auto parsed = boost::json::parse(test.questions, ec);
  // Text that is not a JSON array counts as a test without questions, so one unreadable row does
  // not make the whole list of tests fail.
  if (ec || !parsed.is_array()) return {};
  auto questions = std::move(parsed.as_array());
  for (std::size_t i = 0; i < questions.size(); ++i) {
    // An item that is not an object keeps its place, so the ids of the questions after it do not
    // shift.
    if (!questions[i].is_object()) continue;
    auto& question = questions[i].as_object();
    const auto* id = question.if_contains("id");
    // The id depends only on the position, so each read gives the same one. The third question is
    // q3 both when the student sees the test and when the answers are graded, although the stored
    // text is not changed.
    if (!id || !id->is_string() || id->get_string().empty()) question["id"] = question_id(i);
  }
  return questions;
}

// A test of another user is refused exactly like one that does not exist. Handlers that show or
// grade a single test go through here before they use its questions.
FakeTest own_test(model::Store& store, const std::string& id, const std::string& user_id) {
  auto test = store.fakeTest().find_first(
      Query<FakeTest>(model::eq(&FakeTest::id, id) && model::eq(&FakeTest::userId, user_id)));
  if (!test) refuse(404, "Test not found");
  return std::move(*test);
}

// The total is passed in from the grading, because submit_test does not put it in the result row.
// A review that cannot be parsed is sent as an empty array, and the rest of the result still goes
// out.
boost::json::object result_json(const FakeTestResult& result, int total) {
  boost::system::error_code ec;
  auto review = boost::json::parse(result.review, ec);
  return boost::json::object{{"id", result.id},
                             {"testId", result.testId},
                             {"score", static_cast<int>(result.score)},
                             {"totalQuestions", total},
                             {"answers", ec ? boost::json::value(boost::json::array{}) : review},
                             {"feedback", result.feedback},
                             {"grade", result.grade},
                             {"submittedAt", model::format_iso8601(result.createdAt)}};
}

http::Response generate_test(Services& services, http::RequestContext& ctx) {
  auto session = require_session(services, ctx);
  // A body that is not a JSON object takes the endpoint's 500 answer, as before.
  const JsonBody body = JsonBody::parse(ctx, Language::English);
  // The fields are all read and checked before the AI call begins, so a refused field costs no
  // call.
  FakeTest test;
  test.subject = body.text("subject", kMaxSubjectLength).value_or("General");
  test.topic = body.text("topic", kMaxSubjectLength).value_or("General Topic");
  test.grade = grade_of(body);
  test.difficulty = body.text("difficulty", kMaxDifficultyLength).value_or("medium");
  test.userId = session.user.id;
  // The test is captured by value, and the callback is mutable so that it can fill in the
  // questions and the stored row. The services are captured by reference and must outlive the
  // call.
  return run_ai_call(services, ctx, session.user.id, [&services, test](AiCall& call) mutable {
    std::string notice;
    test.questions = boost::json::serialize(
        generate_questions(call.provider, {test.subject, test.topic, test.grade, test.difficulty}, &notice));
    // The sample question is stored just like generated ones, so a failed generator still ends in
    // a 201 with a test the student can open. The answer is built from the row that create
    // returns.
    test = services.store.fakeTest().create(test);
    auto answer = test.to_json();
    // The keys come with the graded result, after the student has answered.
    answer["questions"] = domain::without_answer_keys(test.questions);
    if (!notice.empty()) answer["notice"] = notice;  // the learner is told why they got the sample question
    return http::json_response(201, std::move(answer));
  });
}

http::Response list_tests(Services& services, http::RequestContext& ctx) {
  auto session = require_session(services, ctx);
  auto tests = services.store.fakeTest().find_many(
      Query<FakeTest>(model::eq(&FakeTest::userId, session.user.id)).order_by(&FakeTest::createdAt, model::Order::Desc));
  std::map<std::string, FakeTestResult> latest;
  // Results come oldest first and each one replaces the earlier one of its test, so the newest
  // stays: scores 4 and then 7 leave 7. Reversing the order would leave the oldest. The related
  // condition leaves out results for tests that belong to somebody else.
  for (auto& result : services.store.fakeTestResult().find_many(
           Query<FakeTestResult>(model::eq(&FakeTestResult::userId, session.user.id) &&
                                 model::in_related(&FakeTestResult::testId, &FakeTest::id,
                                                   model::eq(&FakeTest::userId, session.user.id)))
               .order_by(&FakeTestResult::createdAt))) {
    latest.insert_or_assign(result.testId, std::move(result));
  }
  boost::json::array out;
  // The output follows the order of the tests query, newest first. The map is sorted by test id
  // and serves only for lookup.
  for (const auto& test : tests) {
    boost::json::object summary{{"id", test.id},
                                {"subject", test.subject},
                                {"topic", test.topic},
                                {"grade", test.grade},
                                {"difficulty", test.difficulty},
                                {"questionsCount", questions_of(test).size()},
                                {"createdAt", model::format_iso8601(test.createdAt)}};
    auto found = latest.find(test.id);
    // Without a result, latestScore and latestGrade are absent rather than null, so clients have
    // to look at hasResult first.
    summary["hasResult"] = found != latest.end();
    if (found != latest.end()) {
      summary["latestScore"] = static_cast<int>(found->second.score);
      summary["latestGrade"] = found->second.grade;
    }
    out.push_back(std::move(summary));
  }
  return http::json_response(200, std::move(out));
}

http::Response one_test(Services& services, http::RequestContext& ctx) {
  auto session = require_session(services, ctx);
  const auto& id = ctx.param("id");
  // A malformed id gets the same 404 as an unknown one and never reaches the store.
  if (!looks_like_id(id)) refuse(404, "Test not found");
  auto test = own_test(services.store, id, session.user.id);
  return http::json_response(200, boost::json::object{{"id", test.id},
                                                      {"subject", test.subject},
                                                      {"topic", test.topic},
                                                      {"grade", test.grade},
                                                      {"difficulty", test.difficulty},
                                                      {"questions", domain::without_answer_keys(questions_of(test))},
                                                      {"createdAt", model::format_iso8601(test.createdAt)}});
}

http::Response submit_test(Services& services, http::RequestContext& ctx) {
  auto session = require_session(services, ctx);
  const auto body = JsonBody::parse_strict(ctx);
  const auto test_id = body.required_id("testId");
  const auto* answers = body.object().if_contains("answers");
  if (!answers || !answers->is_object()) refuse_invalid("answers must be an object of texts");
  // One bad answer refuses the whole submission before anything is loaded or stored. An empty
  // object passes, and the keys are not compared with the test's questions here.
  for (const auto& [question_id, answer] : answers->as_object()) {
    if (!answer.is_string() || utf8_length(answer.get_string()) > kMaxAnswerLength) {
      refuse_invalid("answers must be an object of texts of at most 10000 characters");
    }
  }
  auto test = own_test(services.store, test_id, session.user.id);
  // The questions go to the grader with their answer keys, unlike in the answers that show a test.
  auto graded = grade_test(questions_of(test), answers->as_object());

  FakeTestResult result;
  result.testId = test.id;
  result.userId = session.user.id;
  result.answers = boost::json::serialize(*answers);
  result.score = graded.score;
  result.grade = graded.grade;
  result.feedback = graded.feedback;
  result.review = boost::json::serialize(graded.answers);
  // The stored row is taken back because its createdAt dates both the study action and the answer
  // below, so this has to come before them.
  result = services.store.fakeTestResult().create(result);
  // A test with nothing to grade earns no score and leaves the averages alone.
  if (graded.totalQuestions > 0)
    domain::record_study_action(services.store, session.user.id, domain::StudyAction::PracticeTest, graded.percent,
                                result.createdAt);
  return http::json_response(200, boost::json::object{{"result", result_json(result, graded.totalQuestions)}});
}

}  // namespace

void register_fake_tests(http::Router& router, Services& services) {
  router.route("/api/students/fake-tests/generate")
      .post(endpoint(services, {.log_message = "Error generating fake test:"}, generate_test));
  router.route("/api/students/fake-tests")
      .get(endpoint(services, {.log_message = "Error fetching fake tests:"}, list_tests));
  // The name in braces must match the one that one_test passes to ctx.param.
  router.route("/api/students/fake-tests/{id}")
      .get(endpoint(services, {.log_message = "Error fetching fake test:"}, one_test));
  router.route("/api/students/fake-tests/submit")
      .post(endpoint(services, {.log_message = "Error submitting fake test:"}, submit_test));
}

}  // namespace tavrel::api
