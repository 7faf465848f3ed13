#include "api/teacher/teacher_access.hpp"

#include "api/common/refusal.hpp"
#include "api/common/session_guard.hpp"
#include "api/common/text_checks.hpp"
#include "model/relations.hpp"

namespace tavrel::api {

using model::Course;
using model::CourseEnrollment;
using model::Query;
using model::User;

std::string current_role(Services& services, const auth::Session& session) {
  return services.sessions.current_role(session.user.id).value_or("");
}

Staff require_staff(Services& services, http::RequestContext& ctx) {
  Staff staff{require_session(services, ctx)};
  const auto role = current_role(services, staff.session);
  if (role != "TEACHER" && role != "ADMIN") refuse(403, "Forbidden");
  staff.admin = role == "ADMIN";
  return staff;
}

std::vector<model::Course> taught_courses(Services& services, const Staff& staff) {
  model::Query<model::Course> query;
  if (!staff.admin) query.where(model::eq(&model::Course::teacherId, staff.id()));
  return services.store.course().find_many(query.order_by(&model::Course::createdAt));
}

model::Course require_own_course(Services& services, const Staff& staff, const std::string& course_id) {
  std::optional<Course> course;
  if (looks_like_id(course_id)) course = services.store.course().find(course_id);
  if (!course) refuse(404, "Course not found");
  if (!staff.admin && course->teacherId != staff.id()) refuse(403, "Forbidden");
  return std::move(*course);
}

bool manages_student(model::Store& store, const std::string& teacher_id, const User& student) {
  if (student.teacherId == teacher_id) return true;
  return store.courseEnrollment().count(Query<CourseEnrollment>(
             model::eq(&CourseEnrollment::studentId, student.id) &&
             model::in_related(&CourseEnrollment::courseId, &Course::id, model::eq(&Course::teacherId, teacher_id)))) > 0;
}

model::User require_managed_student(Services& services, const Staff& staff, const std::string& student_id) {
  std::optional<User> student;
  if (looks_like_id(student_id)) student = services.store.user().find(student_id);
  if (!student || student->role != "STUDENT") refuse(404, "Student not found");
  if (!staff.admin && !manages_student(services.store, staff.id(), *student)) refuse(403, "Forbidden");
  return std::move(*student);
}

std::vector<model::User> managed_students(model::Store& store, const Staff& staff) {
  Query<User> query(model::eq(&User::role, std::string("STUDENT")));
  if (!staff.admin) {
    const std::string& uid = staff.id();
    query.where(model::eq(&User::teacherId, uid) ||
                model::in_related(&User::id, &CourseEnrollment::studentId,
                                  model::in_related(&CourseEnrollment::courseId, &Course::id,
                                                    model::eq(&Course::teacherId, uid))));
  }
  return store.user().find_many(query.order_by(&User::createdAt, model::Order::Desc));
}

void link_to_teacher_if_unlinked(model::Store& store, const std::string& student_id, const std::string& teacher_id) {
  // One conditional statement, so two teachers adding the same student at once can't overwrite each other.
  store.database().execute({"UPDATE users SET teacher_id = :p0, updated_at = :p1 WHERE id = :p2 AND teacher_id IS NULL",
                            {teacher_id, model::to_ms(model::now()), student_id}});
}

boost::json::object student_summary(const model::User& student) {
  return model::pick(student.to_json(), {"id", "name", "email", "createdAt"});
}

}  // namespace tavrel::api
