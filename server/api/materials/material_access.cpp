/*
 * Decides who may add materials to a course: its own teacher passes at once, and the administrator
 * check is made only for others.
 */
#include "api/materials/material_access.hpp"

#include "api/common/refusal.hpp"

namespace tavrel::api {

void require_course_teacher(Services& services, const auth::Session& session, const std::string& course_id) {
  auto course = services.store.course().find(course_id);
  if (!course) refuse(404, "Course not found");
  if (course->teacherId != session.user.id && !services.sessions.is_admin_now(session)) refuse(403, "Forbidden");
}

}  // namespace tavrel::api
