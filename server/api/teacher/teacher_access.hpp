#pragma once
// Who may act as a teacher, and on which courses and students. A caller acts as staff when their
// stored role is TEACHER or ADMIN (read at the request, so a changed role counts at once). A teacher
// owns the courses whose teacherId is theirs and manages the STUDENT accounts linked to them
// (User.teacherId) or enrolled in a course they own; an administrator owns and manages everything.
// Every id a request names goes through these checks before anything is read or changed.
#include <string>
#include <vector>

#include "api/services.hpp"
#include "auth/session.hpp"
#include "model/entities.hpp"

namespace tavrel::api {

struct Staff {
  auth::Session session;
  bool admin = false;
  const std::string& id() const { return session.user.id; }
};

// The caller as staff; 401 without a session, 403 "Forbidden" for any other role.
Staff require_staff(Services& services, http::RequestContext& ctx);
// The caller's stored role now ("" when the account is gone).
std::string current_role(Services& services, const auth::Session& session);

// The course named by `course_id` when the caller owns it: 404 "Course not found", 403 "Forbidden".
model::Course require_own_course(Services& services, const Staff& staff, const std::string& course_id);

// The courses whose students the caller looks after, oldest first: their own, or every course for an
// administrator.
std::vector<model::Course> taught_courses(Services& services, const Staff& staff);

// A teacher manages the students an administrator made them responsible for (domain/course_consent),
// never merely those enrolled in their courses; an administrator manages every student.
// The STUDENT account named by `student_id` when the caller manages it: 404 "Student not found"
// (no such account, or not a student), 403 "Forbidden" (someone else's student).
model::User require_managed_student(Services& services, const Staff& staff, const std::string& student_id);

// The students the caller manages, newest account first (for an administrator every student).
std::vector<model::User> managed_students(model::Store& store, const Staff& staff);

// { id, name, email, createdAt } of a student, as teacher screens list them.
boost::json::object student_summary(const model::User& student);

}  // namespace tavrel::api
