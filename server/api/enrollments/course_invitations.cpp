/*
 * Lets students answer course invitations or join with a code, and lets staff list a course's
 * invitations and renew its code. The handlers check the session, the ids and the caller's rights
 * and word the refusals, while the domain functions decide on the enrollment itself. Accepting and
 * joining with a code both end in joined_course_answer, which turns the domain's result into a 200
 * or a refusal.
 */
#include "api/enrollments/course_invitations.hpp"

#include "api/common/endpoint.hpp"
#include "api/common/json_body.hpp"
#include "api/common/query_params.hpp"
#include "api/common/refusal.hpp"
#include "api/common/session_guard.hpp"
#include "api/common/text_checks.hpp"
#include "api/groups/invite_code.hpp"
#include "api/teacher/teacher_access.hpp"
#include "api/users/account_json.hpp"
#include "domain/course_consent.hpp"
#include "model/account_state.hpp"
#include "model/relations.hpp"

namespace tavrel::api {

namespace {

using model::Course;
using model::CourseInvitation;
using model::User;

// A student may try this many join codes a day: a code is 40 random bits, so guessing one stays hopeless.
constexpr int kCourseJoinAttemptsPerDay = 20;

// Gives id and title alone. Course::to_json would also carry the join code, which students must
// not receive.
boost::json::object course_reference(const Course& course) {
  return boost::json::object{{"id", course.id}, {"title", course.title}};
}

http::Response list_course_invitations(Services& services, http::RequestContext& ctx) {
  auto links = model::courseInvitations(services.store.database());
  // The parameter chooses between two audiences: with it, staff see the invitations of one course;
  // without it, a caller sees their own.
  if (auto course_id = single_query(ctx, "courseId")) {
    auto staff = require_staff(services, ctx);
    auto course = require_own_course(services, staff, *course_id);
    // Takes invitations of whatever status, unlike the student's list further down, which is
    // limited to pending ones.
    auto rows =
        links.find_many(model::Query<CourseInvitation>(model::eq(&CourseInvitation::courseId, course.id))
                            .order_by(&CourseInvitation::createdAt, model::Order::Desc));
    auto students = model::index_by_id(services.store.user().find_many(
        model::in(&User::id, model::pluck(rows, &CourseInvitation::studentId))));
    boost::json::array out;
    for (const auto& row : rows) {
      // A row whose account is not found is left out, since invitation_json needs a student to
      // describe.
      if (auto s = students.find(row.studentId); s != students.end())
        out.push_back(invitation_json(row, course, s->second));
    }
    return http::json_response(200, std::move(out));
  }
  auto session = require_session(services, ctx);
  // A student's own pending invitations, with the course's title and description and the inviter's name.
  auto rows =
      links.find_many(model::Query<CourseInvitation>(
                          model::eq(&CourseInvitation::studentId, session.user.id) &&
                          model::eq(&CourseInvitation::status, std::string(model::kInvitationPending)))
                          .order_by(&CourseInvitation::createdAt, model::Order::Desc));
  // Courses, like the inviters below, are fetched in one call and matched by id in the loop.
  auto courses = model::index_by_id(services.store.course().find_many(
      model::in(&Course::id, model::pluck(rows, &CourseInvitation::courseId))));
  // `invitedBy` is optional, so only rows that name an inviter add an id.
  std::vector<std::string> inviter_ids;
  for (const auto& row : rows)
    if (row.invitedBy) inviter_ids.push_back(*row.invitedBy);
  auto inviters = model::index_by_id(services.store.user().find_many(model::in(&User::id, inviter_ids)));
  boost::json::array out;
  for (const auto& row : rows) {
    auto course = courses.find(row.courseId);
    // Without its course an invitation has nothing to show the student, so it is skipped.
    if (course == courses.end()) continue;
    auto json = row.to_json();
    auto ref = course_reference(course->second);
    ref["description"] =
        course->second.description ? boost::json::value(*course->second.description) : nullptr;
    json["course"] = std::move(ref);
    // Stays empty both when no inviter is recorded and when the account is not found; either way
    // the client gets a null name and the invitation is still listed.
    std::optional<std::string> inviter;
    if (row.invitedBy)
      if (auto who = inviters.find(*row.invitedBy); who != inviters.end()) inviter = who->second.name;
    json["invitedByName"] = inviter ? boost::json::value(*inviter) : nullptr;
    out.push_back(std::move(json));
  }
  return http::json_response(200, std::move(out));
}

// Shared by accepting and joining, so it words the reasons of both. The refusing cases rely on
// refuse() not returning, and reasons not named here end in the 404 about the invitation. After
// the switch, enrollment and course are dereferenced unchecked: a result with no refusal must
// carry both.
http::Response joined_course_answer(const domain::EnrollmentResult& made) {
  switch (made.refused) {
    case domain::ConsentRefused::None:
      break;
    case domain::ConsentRefused::AlreadyEnrolled:
      refuse(409, "V ta tečaj ste že vpisani.");
    case domain::ConsentRefused::BadCode:
      refuse(404, "Tečaja s to kodo ni.");
    case domain::ConsentRefused::NotAStudent:
      refuse(403, "S kodo se v tečaje vpisujejo le učenci.");
    default:
      refuse(404, "Povabilo ne obstaja.");
  }
  auto json = made.enrollment->to_json();
  json["course"] = course_reference(*made.course);
  return http::json_response(200, std::move(json));
}

http::Response accept_course_invitation(Services& services, http::RequestContext& ctx) {
  auto session = require_session(services, ctx);
  const auto& id = ctx.param("id");
  if (!looks_like_id(id)) refuse(404, "Povabilo ne obstaja.");
  // The invitation id comes from the path but the student from the session, so a request cannot
  // name another user to accept for.
  return joined_course_answer(domain::accept_invitation(services.store, id, session.user.id));
}

http::Response decline_course_invitation(Services& services, http::RequestContext& ctx) {
  auto session = require_session(services, ctx);
  const auto& id = ctx.param("id");
  // The shape check comes first and short-circuits, so a malformed id does not reach the domain
  // call. Whatever reason that call gives, the caller reads the same 404.
  if (!looks_like_id(id) ||
      domain::decline_invitation(services.store, id, session.user.id) != domain::ConsentRefused::None) {
    refuse(404, "Povabilo ne obstaja.");
  }
  return http::json_response(200, boost::json::object{{"success", true}});
}

http::Response join_course_with_code(Services& services, http::RequestContext& ctx) {
  auto session = require_session(services, ctx);
  auto body = JsonBody::parse(ctx);
  // Read before an attempt is taken, so a request without a code does not use up one of the day's
  // tries. The same goes for the role check below.
  const auto code = normalized_invite_code(body.required_text("code", 64, "Manjka koda tečaja."));
  // The role is read from the stored account and not from the session, and the loaded account is
  // then passed on to the join.
  auto student = services.store.user().find(session.user.id);
  if (!student || student->role != "STUDENT") refuse(403, "S kodo se v tečaje vpisujejo le učenci.");
  // Numbers the days by whole division by 86,400,000 ms: 172,799,999 ms still falls in day 1, and
  // 172,800,000 ms starts day 2. A new number starts a new allowance.
  const auto day = model::to_ms(model::now()) / (24 * 60 * 60 * 1000);
  // The attempt is taken before the code is tried, so right and wrong codes both count. Counting
  // afterwards would let parallel guesses slip past the limit.
  if (!model::take_course_join_attempt(services.store.database(), student->id, day,
                                       kCourseJoinAttemptsPerDay)) {
    refuse(429, "Preveč poskusov. Poskusite znova jutri.");
  }
  return joined_course_answer(domain::join_with_code(services.store, code, *student));
}

http::Response renew_course_join_code(Services& services, http::RequestContext& ctx) {
  auto staff = require_staff(services, ctx);
  // Has to come before the renewal, because the renewal changes the course and its answer reveals
  // a code that admits students.
  auto course = require_own_course(services, staff, ctx.param("id"));
  return http::json_response(
      200, boost::json::object{{"id", course.id},
                               {"joinCode", domain::renew_join_code(services.store, course.id)}});
}

}  // namespace

// Lies outside the unnamed namespace because the course members endpoint uses it for its 202
// answer. The `invited` flag lets a client tell this body from an enrollment, which is sent
// without it.
boost::json::object invitation_json(const CourseInvitation& invitation, const Course& course,
                                    const User& student) {
  auto json = invitation.to_json();
  json["invited"] = true;
  json["course"] = course_reference(course);
  json["student"] = account_json(student);
  return json;
}

void register_course_invitations(http::Router& router, Services& services) {
  router.route("/api/course-invitations")
      .get(
          endpoint(services, {.log_message = "Error fetching course invitations:"}, list_course_invitations));
  router.route("/api/course-invitations/{id}/accept")
      .post(endpoint(services, {.log_message = "Error accepting course invitation:"},
                     accept_course_invitation));
  router.route("/api/course-invitations/{id}/decline")
      .post(endpoint(services, {.log_message = "Error declining course invitation:"},
                     decline_course_invitation));
  // This path has one segment after /api/courses and the one below has two, so "join" cannot be
  // taken for a course id there.
  router.route("/api/courses/join")
      .post(endpoint(services, {.log_message = "Error joining course:"}, join_course_with_code));
  router.route("/api/courses/{id}/join-code")
      .post(endpoint(services, {.log_message = "Error renewing join code:"}, renew_course_join_code));
}

}  // namespace tavrel::api
