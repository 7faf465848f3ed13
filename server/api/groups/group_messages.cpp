/*
 * Serves a group's message thread and the work its managers hand out. Each handler resolves the
 * session first and then the caller's membership through require_group_member, and takes the group
 * id from that result, so a row is read or written only for a group the caller has been matched
 * to. Failed checks end in refuse, which does not return: the lines after it use the values it has
 * just checked.
 */
#include "api/groups/group_messages.hpp"

#include "api/common/endpoint.hpp"
#include "api/common/json_body.hpp"
#include "api/common/page.hpp"
#include "api/common/refusal.hpp"
#include "api/common/session_guard.hpp"
#include "api/groups/group_guard.hpp"
#include "api/courses/course_fields.hpp"
#include "model/group_records.hpp"
#include "model/relations.hpp"
#include "model/teaching.hpp"

namespace tavrel::api {

namespace {

namespace json = boost::json;
using model::GroupAssignment;
using model::GroupMessage;

constexpr std::size_t kMaxMessageLength = 5000;

// A message with its author's id and name, as the group's screens show it.
json::object message_json(const GroupMessage& message, const std::optional<model::User>& author) {
  auto out = message.to_json();
  // When the author's account is not found, the entry keeps the same shape, with the id stored on
  // the message and a null name.
  out["user"] = author ? model::pick(author->to_json(), {"id", "name"})
                       : json::object{{"id", message.userId}, {"name", nullptr}};
  return out;
}

// Reads one page, oldest first, then loads that page's authors in a single query and matches them
// by id, so the number of queries does not grow with the number of messages.
http::Response list_messages(Services& services, http::RequestContext& ctx) {
  auto session = require_session(services, ctx);
  const auto group = require_group_member(services.store, ctx, session).group;
  const auto page = page_request(ctx, kDefaultPageSize);
  auto messages =
      model::groupMessages(services.store.database())
          .find_many(paged(model::Query<GroupMessage>(model::eq(&GroupMessage::groupId, group.id)),
                           &GroupMessage::createdAt, model::Order::Asc, page));
  auto authors = model::index_by_id(services.store.user().find_many(
      model::in(&model::User::id, model::pluck(messages, &GroupMessage::userId))));
  json::array out;
  for (const auto& message : messages) {
    auto author = authors.find(message.userId);
    out.push_back(
        message_json(message, author == authors.end() ? std::nullopt : std::optional(author->second)));
  }
  auto res = http::json_response(200, std::move(out));
  // The cursor is taken from createdAt, the column the query above is paged by; change one and the
  // other must follow, or the next page starts in the wrong place.
  set_next_cursor(res, page, messages, &GroupMessage::createdAt);
  return res;
}

// The body is read before the membership is looked up, so a missing content is refused before a
// non-member is.
http::Response send_message(Services& services, http::RequestContext& ctx) {
  auto session = require_session(services, ctx);
  auto body = JsonBody::parse(ctx);
  GroupMessage message;
  message.content = body.required_text("content", kMaxMessageLength, "Content is required");
  message.groupId = require_group_member(services.store, ctx, session).group.id;
  message.userId = session.user.id;
  message = model::groupMessages(services.store.database()).create(message);
  return http::json_response(201, message_json(message, services.store.user().find(session.user.id)));
}

// A quiz of the caller's own, or a new task titled for one of the caller's courses.
http::Response assign_work(Services& services, http::RequestContext& ctx) {
  auto session = require_session(services, ctx);
  auto body = JsonBody::parse(ctx);
  auto caller = require_group_member(services.store, ctx, session);
  if (!domain::manages_members(caller.role)) refuse(403, "Your role in this group does not allow this");
  GroupAssignment assignment;
  assignment.groupId = caller.group.id;
  assignment.creatorId = session.user.id;
  // A quizId takes precedence: the title and courseId of the body are not read when one is given.
  if (auto quiz_id = body.id("quizId")) {
    auto quiz = model::quizzes(services.store.database()).find(*quiz_id);
    // An unknown quiz and another teacher's quiz get the same 404, so the reply does not tell the
    // caller that the quiz exists.
    if (!quiz || quiz->teacherId != session.user.id) refuse(404, "Quiz not found");
    assignment.quizId = quiz->id;
    assignment.title = quiz->title;
    assignment.courseId = quiz->courseId;
  } else {
    assignment.title = body.required_text("title", kMaxTitleLength, "Title and courseId are required");
    // A missing courseId is refused with the same text as a missing title, so the client sees one
    // rule for both.
    auto course_id = body.id("courseId");
    if (!course_id) refuse(400, "Title and courseId are required");
    auto course = services.store.course().find(*course_id);
    if (!course || course->teacherId != session.user.id) refuse(404, "Course not found");
    assignment.courseId = course->id;
  }
  assignment = model::groupAssignments(services.store.database()).create(assignment);
  return http::json_response(201, assignment.to_json());
}

}  // namespace

void register_group_messages(http::Router& router, Services& services) {
  router.route("/api/groups/{groupId}/messages")
      .get(endpoint(services, {.log_message = "Error fetching group messages:"}, list_messages))
      .post(endpoint(services, {.log_message = "Error sending group message:"}, send_message));
  router.route("/api/groups/{groupId}/assignments")
      .post(endpoint(services, {.log_message = "Error assigning work to group:"}, assign_work));
}

}  // namespace tavrel::api
