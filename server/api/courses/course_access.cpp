/*
 * Decides whether a caller may use a course and hands over the loaded course when they may. A
 * course id from the query or from a body ends in require_course_right, which tries the teacher,
 * then an enrollment, then the administrator role, and otherwise refuses. Handlers therefore need
 * no check of their own on the course they get back.
 */
#include "api/courses/course_access.hpp"

#include "api/common/query_params.hpp"
#include "api/common/refusal.hpp"
#include "api/common/text_checks.hpp"

namespace tavrel::api {

bool is_enrolled(model::Store& store, const std::string& course_id, const std::string& user_id) {
  using model::CourseEnrollment;
  return store.courseEnrollment().count(
             model::Query<CourseEnrollment>(model::eq(&CourseEnrollment::courseId, course_id) &&
                                            model::eq(&CourseEnrollment::studentId, user_id))) > 0;
}

bool may_write_to_course(Services& services, const auth::Session& caller, const model::Course& course) {
  return course.teacherId == caller.user.id || services.sessions.is_admin_now(caller);
}

model::Course require_course_right(Services& services, const auth::Session& caller,
                                   const std::string& course_id, CourseRight right) {
  std::optional<model::Course> course;
  // A malformed id is not looked up; it gets the same 404 as a course that does not exist.
  if (looks_like_id(course_id)) course = services.store.course().find(course_id);
  if (!course) refuse(404, "Tečaj ne obstaja.");
  if (course->teacherId == caller.user.id) return std::move(*course);
  // Enrollment helps for Read alone. An enrolled student asking for AddMembers goes on to the
  // write check below and is refused there unless they are also an administrator.
  if (right == CourseRight::Read && is_enrolled(services.store, course->id, caller.user.id)) return std::move(*course);
  if (may_write_to_course(services, caller, *course)) return std::move(*course);
  // Both refusals are 403 and differ in wording. The function ends without a return, which holds
  // because refuse() does not come back.
  if (right == CourseRight::AddMembers)
    refuse(403, "Člane tečaja lahko dodajata le učitelj tečaja ali administrator.");
  refuse(403, "Nimate dostopa do tega tečaja.");
}

model::Course readable_course_from_query(Services& services, http::RequestContext& ctx,
                                         const auth::Session& caller) {
  auto course_id = single_query(ctx, "courseId");
  if (!course_id) refuse(400, "Manjka courseId.");
  return require_course_right(services, caller, *course_id, CourseRight::Read);
}

}  // namespace tavrel::api
