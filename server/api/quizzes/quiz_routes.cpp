/*
 * Lists quizzes according to the caller's role and lets staff create them. The list handler
 * narrows a single query step by step, by role and then by an optional course, and joins the
 * course titles in memory. The create handler builds the quiz from checked fields and stores it
 * once. Questions are kept as serialized JSON text, which is why a separate step removes the
 * answer keys for students.
 */
#include "api/quizzes/quiz_routes.hpp"

#include "api/common/endpoint.hpp"
#include "api/common/json_body.hpp"
#include "api/common/query_params.hpp"
#include "api/common/refusal.hpp"
#include "api/common/session_guard.hpp"
#include "api/common/text_checks.hpp"
#include "api/courses/course_access.hpp"
#include "api/courses/course_fields.hpp"
#include "api/curriculum/topic_access.hpp"
#include "api/teacher/teacher_access.hpp"
#include "domain/answer_keys.hpp"
#include "model/relations.hpp"
#include "model/teaching.hpp"

namespace tavrel::api {

namespace {

using model::Course;
using model::CourseEnrollment;
using model::Query;
using model::Quiz;

constexpr std::size_t kMaxQuizQuestions = 200;
// Measured in bytes of serialized JSON, beside the limit on the number of questions: a few very
// long questions can pass the count and still be refused here.
constexpr std::size_t kMaxQuestionsText = 200000;

http::Response list_quizzes(Services& services, http::RequestContext& ctx) {
  auto session = require_session(services, ctx);
  const std::string& uid = session.user.id;
  const auto role = current_role(services, session);
  Query<Quiz> query;
  // Teachers are matched on the quiz's teacherId, administrators get no condition, and any other
  // role falls to the enrolment condition, so an unexpected role sees no more than a student
  // would.
  if (role == "TEACHER") {
    query.where(model::eq(&Quiz::teacherId, uid));
  } else if (role != "ADMIN") {
    query.where(model::in_related(&Quiz::courseId, &CourseEnrollment::courseId,
                                  model::eq(&CourseEnrollment::studentId, uid)));
  }
  if (auto course_id = single_query(ctx, "courseId")) query.where(model::eq(&Quiz::courseId, *course_id));
  auto quizzes = model::quizzes(services.store.database()).find_many(query.order_by(&Quiz::createdAt, model::Order::Desc));
  // The courses of all listed quizzes are fetched in one query and indexed by id, which avoids a
  // lookup for each quiz in the loop.
  auto courses = model::index_by_id(
      services.store.course().find_many(model::in(&Course::id, model::pluck(quizzes, &Quiz::courseId))));
  // Students see the questions without their answer keys; the quiz's teacher and administrators see them whole.
  const bool with_keys = role == "TEACHER" || role == "ADMIN";
  boost::json::array out;
  for (const auto& quiz : quizzes) {
    auto json = quiz.to_json();
    // This overwrites the questions that to_json put in; without it the answer keys would go out
    // to students.
    if (!with_keys) json["questions"] = domain::without_answer_keys(quiz.questions);
    // A quiz with no course, or one whose course wasn't found, gets "course": null, so the key is
    // present either way.
    auto it = quiz.courseId ? courses.find(*quiz.courseId) : courses.end();
    json["course"] = it == courses.end() ? boost::json::value(nullptr)
                                         : boost::json::value(boost::json::object{{"id", it->second.id},
                                                                                  {"title", it->second.title}});
    out.push_back(std::move(json));
  }
  return http::json_response(200, out);
}

http::Response create_quiz(Services& services, http::RequestContext& ctx) {
  auto staff = require_staff(services, ctx);
  auto body = JsonBody::parse(ctx);
  Quiz quiz;
  quiz.title = body.required_text("title", kMaxTitleLength, "Title is required");
  const auto* questions = body.array("questions", kMaxQuizQuestions);
  // Leaving out the questions is allowed and stores an empty list, so the column still holds valid
  // JSON.
  quiz.questions = questions ? boost::json::serialize(*questions) : "[]";
  if (quiz.questions.size() > kMaxQuestionsText) body.refuse_field("questions", "a shorter question list");
  // Both ids are optional, but a given one goes through an ownership check first, and the id
  // stored is that of the record the check returned.
  if (auto course_id = body.id("courseId")) quiz.courseId = require_own_course(services, staff, *course_id).id;
  if (auto topic_id = body.id("topicId"))
    quiz.topicId = require_own_topic(services.store.database(), staff.id(), *topic_id).id;
  // The owner is the signed-in staff member, whatever the body says; list_quizzes later finds a
  // teacher's quizzes by this field.
  quiz.teacherId = staff.id();
  quiz = model::quizzes(services.store.database()).create(quiz);
  auto json = quiz.to_json();
  return http::json_response(201, json);
}

}  // namespace

void register_quizzes(http::Router& router, Services& services) {
  router.route("/api/quizzes")
      .get(endpoint(services, {.log_message = "Error fetching quizzes:"}, list_quizzes))
      .post(endpoint(services, {.log_message = "Error creating quiz:"}, create_quiz));
}

}  // namespace tavrel::api
