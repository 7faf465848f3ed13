/*
 * Answers who is in a course and adds a member by e-mail. Both handlers settle the session first
 * and then the caller's right on the course, before enrollments or accounts are read. Adding
 * leaves the choice between enrolling and inviting to domain::enroll_or_invite, so a POST ends in
 * an enrollment (201), an invitation (202) or a refusal. The code relies on refuse() not
 * returning: values are dereferenced right after the checks that call it.
 */
#include "api/course-members/course_members.hpp"

#include "api/common/endpoint.hpp"
#include "api/common/json_body.hpp"
#include "api/common/refusal.hpp"
#include "api/common/session_guard.hpp"
#include "api/common/text_checks.hpp"
#include "api/courses/course_access.hpp"
#include "api/enrollments/course_invitations.hpp"
#include "api/teacher/teacher_access.hpp"
#include "api/users/account_json.hpp"
#include "auth/session.hpp"
#include "domain/course_consent.hpp"
#include "model/relations.hpp"

namespace tavrel::api {

namespace {

using model::CourseEnrollment;
using model::User;

// A null `student` is written as JSON null, so the key is present whether or not the account was
// found.
boost::json::object with_student(const CourseEnrollment& enrollment, const User* student) {
  auto json = enrollment.to_json();
  json["student"] = student ? boost::json::value(account_json(*student)) : boost::json::value(nullptr);
  return json;
}

http::Response list_members(Services& services, http::RequestContext& ctx) {
  auto session = require_session(services, ctx);
  auto course = readable_course_from_query(services, ctx, session);
  auto enrollments = services.store.courseEnrollment().find_many(
      model::Query<CourseEnrollment>(model::eq(&CourseEnrollment::courseId, course.id))
          .order_by(&CourseEnrollment::enrolledAt));
  // Fetches the accounts in one call, by the student ids of this course's enrollments, and indexes
  // them by id so that the loop below needs no lookup in the store per row.
  auto students = model::index_by_id(services.store.user().find_many(
      model::in_related(&User::id, &CourseEnrollment::studentId, model::eq(&CourseEnrollment::courseId, course.id))));
  boost::json::array out;
  out.reserve(enrollments.size());
  for (const auto& enrollment : enrollments) {
    // Enrollments and accounts come from two separate reads, so an id may have no match in the
    // map. Such an enrollment is still listed, with a null student.
    auto it = students.find(enrollment.studentId);
    out.push_back(with_student(enrollment, it == students.end() ? nullptr : &it->second));
  }
  return http::json_response(200, std::move(out));
}

http::Response add_member(Services& services, http::RequestContext& ctx) {
  auto session = require_session(services, ctx);
  auto body = JsonBody::parse(ctx, Language::Slovenian);
  // Must stay ahead of the two dereferences below, which take for granted that both fields hold a
  // value.
  if (body.field("courseId").missing() || body.field("email").missing()) refuse(400, "Manjkajoči podatki.");
  const std::string course_id = *body.id("courseId");
  const std::string email = *body.text("email", kMaxEmailLength);
  // The right is checked before the account lookup. In the other order, a caller without the right
  // could tell from 404 or 403 whether an e-mail has an account.
  auto course = require_course_right(services, session, course_id, CourseRight::AddMembers);

  // The member is the account with this e-mail, read as accounts store it (an account stored before
  // that rule is still found as typed); the enrollment refers to its id.
  auto student = services.store.user().find_by_email(auth::normalized_email(email));
  if (!student) student = services.store.user().find_by_email(email);
  if (!student) refuse(404, "Uporabnik s tem e-poštnim naslovom ne obstaja.");

  // Without the consent of the student (or of the school, through an administrator) the student is
  // invited: enrolled when they accept.
  auto made = domain::enroll_or_invite(services.store, course, *student,
                                       {session.user.id, current_role(services, session) == "ADMIN"}, std::nullopt);
  // The refusing cases have no break because refuse() does not return. A reason not named here
  // falls to the default and its 404.
  switch (made.refused) {
    case domain::ConsentRefused::None: break;
    case domain::ConsentRefused::AlreadyEnrolled: refuse(409, "Uporabnik je že član tečaja.");
    case domain::ConsentRefused::AlreadyInvited: refuse(409, "Uporabnik je v ta tečaj že povabljen.");
    case domain::ConsentRefused::Declined: refuse(409, "Uporabnik je povabilo v ta tečaj zavrnil.");
    default: refuse(404, "Uporabnik s tem e-poštnim naslovom ne obstaja.");
  }
  // An invitation means that consent is still awaited, hence 202. Without one the enrollment is
  // dereferenced unchecked, so a result with no refusal must carry one of the two.
  if (made.invitation) return http::json_response(202, invitation_json(*made.invitation, course, *student));
  return http::json_response(201, with_student(*made.enrollment, &*student));
}

}  // namespace

void register_course_members(http::Router& router, Services& services) {
  router.route("/api/course-members")
      .method_not_allowed(http::MethodNotAllowed::kSlovenian)
      .get(endpoint(services, {.error = "Napaka pri pridobivanju članov."}, list_members))
      .post(endpoint(services,
                     {.error = "Napaka pri dodajanju člana.", .conflict = "Uporabnik je že član tečaja."},
                     add_member));
}

}  // namespace tavrel::api
