/*
 * Decides who counts as staff and which courses and students they may reach. require_staff comes
 * first and yields the Staff value that the course and student checks take. An administrator skips
 * the ownership tests, while a teacher is held to their own id.
 */
#include "api/teacher/teacher_access.hpp"

#include "api/common/refusal.hpp"
#include "api/common/session_guard.hpp"
#include "api/common/text_checks.hpp"
#include "domain/course_consent.hpp"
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
  // The role is looked up again instead of being taken from the session. A deleted account gives
  // "", which fails the test below with 403.
  const auto role = current_role(services, staff.session);
  if (role != "TEACHER" && role != "ADMIN") refuse(403, "Forbidden");
  staff.admin = role == "ADMIN";
  return staff;
}

std::vector<model::Course> taught_courses(Services& services, const Staff& staff) {
  model::Query<model::Course> query;
  // For an administrator no condition is added, so the query covers every course.
  if (!staff.admin) query.where(model::eq(&model::Course::teacherId, staff.id()));
  return services.store.course().find_many(query.order_by(&model::Course::createdAt));
}

model::Course require_own_course(Services& services, const Staff& staff, const std::string& course_id) {
  std::optional<Course> course;
  // A malformed id skips the lookup and ends in the same 404 as an unknown one.
  if (looks_like_id(course_id)) course = services.store.course().find(course_id);
  if (!course) refuse(404, "Course not found");
  if (!staff.admin && course->teacherId != staff.id()) refuse(403, "Forbidden");
  return std::move(*course);
}

model::User require_managed_student(Services& services, const Staff& staff, const std::string& student_id) {
  std::optional<User> student;
  if (looks_like_id(student_id)) student = services.store.user().find(student_id);
  // Tested before responsibility, so a teacher's or administrator's account answers 404 even to an
  // administrator.
  if (!student || student->role != "STUDENT") refuse(404, "Student not found");
  if (!staff.admin && !domain::is_responsible_teacher(*student, staff.id())) refuse(403, "Forbidden");
  return std::move(*student);
}

std::vector<model::User> managed_students(model::Store& store, const Staff& staff) {
  Query<User> query(model::eq(&User::role, std::string("STUDENT")));
  if (!staff.admin) {
    query.where(model::eq(&User::teacherId, staff.id()));
  }
  return store.user().find_many(query.order_by(&User::createdAt, model::Order::Desc));
}

boost::json::object student_summary(const model::User& student) {
  // Picks named fields, so columns added to User later stay out of the summary until they are
  // listed here.
  return model::pick(student.to_json(), {"id", "name", "email", "createdAt"});
}

}  // namespace tavrel::api
