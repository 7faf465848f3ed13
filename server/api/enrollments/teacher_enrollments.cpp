/*
 * Lists, creates and removes enrollments on behalf of teachers and administrators. Each change
 * first settles who the caller is with require_staff, then passes the course through
 * require_own_course before anything is written. Creating may end in an enrollment or in an
 * invitation, as domain::enroll_or_invite decides, and the status code tells the two apart. The
 * listing is called from the GET handler of the same path, which has already worked out the Staff
 * value.
 */
#include "api/enrollments/teacher_enrollments.hpp"

#include "api/common/endpoint.hpp"
#include "api/common/json_body.hpp"
#include "api/common/query_params.hpp"
#include "api/common/refusal.hpp"
#include "api/common/text_checks.hpp"
#include "api/courses/course_fields.hpp"
#include "api/enrollments/course_invitations.hpp"
#include "api/users/account_json.hpp"
#include "domain/course_consent.hpp"
#include "model/relations.hpp"

namespace tavrel::api {

namespace {

using model::Course;
using model::CourseEnrollment;
using model::Query;
using model::User;

// Either pointer may be null when the related row wasn't found; the key is still written, with a
// null value, so the answer keeps its shape.
boost::json::object enrollment_json(const CourseEnrollment& enrollment, const Course* course, const User* student) {
  auto json = enrollment.to_json();
  json["course"] = course ? boost::json::value(boost::json::object{{"id", course->id}, {"title", course->title}})
                          : boost::json::value(nullptr);
  json["student"] = student ? boost::json::value(account_json(*student)) : boost::json::value(nullptr);
  return json;
}

http::Response enroll(Services& services, http::RequestContext& ctx) {
  auto staff = require_staff(services, ctx);
  auto body = JsonBody::parse(ctx);
  auto course_id = body.id("courseId");
  auto student_id = body.id("studentId");
  if (!course_id || !student_id) refuse(400, "courseId and studentId are required");
  // The course is checked before the student is looked up, so a caller who fails here learns
  // nothing about the student id.
  auto course = require_own_course(services, staff, *course_id);
  std::optional<User> student = services.store.user().find(*student_id);
  // An id that belongs to a teacher or administrator gets the same answer as an unknown id.
  if (!student || student->role != "STUDENT") refuse(404, "Student not found");

  // A teacher enrolls directly only a student an administrator made them responsible for; anyone
  // else is invited and enrolled when they accept.
  auto made = domain::enroll_or_invite(services.store, course, *student, {staff.id(), staff.admin},
                                       body.text("notes", kMaxDescriptionLength));
  // Each reason other than None ends the request here, so the lines below deal only with a made
  // enrollment or invitation.
  switch (made.refused) {
    case domain::ConsentRefused::None: break;
    case domain::ConsentRefused::AlreadyEnrolled: refuse(409, "Student is already enrolled in this course");
    case domain::ConsentRefused::AlreadyInvited: refuse(409, "Student has already been invited to this course");
    case domain::ConsentRefused::Declined: refuse(409, "Student declined the invitation to this course");
    default: refuse(404, "Student not found");
  }
  // 202 means the student still has to accept; 201 below means the enrollment exists already.
  if (made.invitation) return http::json_response(202, invitation_json(*made.invitation, course, *student));
  return http::json_response(201, enrollment_json(*made.enrollment, &course, &*student));
}

http::Response unenroll(Services& services, http::RequestContext& ctx) {
  auto staff = require_staff(services, ctx);
  auto id = single_query(ctx, "id");
  std::optional<CourseEnrollment> enrollment;
  // A missing or malformed id skips the query and falls into the same 404 as an id that matches no
  // row.
  if (id && looks_like_id(*id)) enrollment = services.store.courseEnrollment().find(*id);
  if (!enrollment) refuse(404, "Enrollment not found");
  // Called for its refusal only. It has to follow the lookup, since the course is known only from
  // the enrollment, and precede the removal.
  require_own_course(services, staff, enrollment->courseId);
  services.store.courseEnrollment().remove(enrollment->id);
  return http::json_response(200, boost::json::object{{"success", true}});
}

}  // namespace

http::Response enrollments_of_own_courses(Services& services, http::RequestContext& ctx, const Staff& staff) {
  Query<CourseEnrollment> query;
  if (auto course_id = single_query(ctx, "courseId")) {
    query.where(model::eq(&CourseEnrollment::courseId, require_own_course(services, staff, *course_id).id));
  } else {
    // The admin flag plays no part here: without courseId an administrator too sees only courses
    // whose teacherId is their own id.
    query.where(model::in_related(&CourseEnrollment::courseId, &Course::id, model::eq(&Course::teacherId, staff.id())));
  }
  auto enrollments =
      services.store.courseEnrollment().find_many(query.order_by(&CourseEnrollment::enrolledAt, model::Order::Desc));
  // Courses and students are each fetched once for the whole list and looked up by id in the loop,
  // instead of two queries per enrollment.
  auto courses = model::index_by_id(
      services.store.course().find_many(model::in(&Course::id, model::pluck(enrollments, &CourseEnrollment::courseId))));
  auto students = model::index_by_id(
      services.store.user().find_many(model::in(&User::id, model::pluck(enrollments, &CourseEnrollment::studentId))));
  boost::json::array out;
  out.reserve(enrollments.size());
  for (const auto& enrollment : enrollments) {
    auto course = courses.find(enrollment.courseId);
    auto student = students.find(enrollment.studentId);
    out.push_back(enrollment_json(enrollment, course == courses.end() ? nullptr : &course->second,
                                  student == students.end() ? nullptr : &student->second));
  }
  return http::json_response(200, out);
}

// Shares its path with the GET route that register_enrollments adds.
void register_enrollment_changes(http::Router& router, Services& services) {
  router.route("/api/enrollments")
      .post(endpoint(services, {.log_message = "Error enrolling student:"}, enroll))
      .del(endpoint(services, {.log_message = "Error removing enrollment:"}, unenroll));
}

}  // namespace tavrel::api
