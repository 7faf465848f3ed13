#pragma once
// Who may use what belongs to a course. Reading its members, forum and analytics, and posting in its
// forum, is for the course's teacher, its enrolled students and administrators; adding members and
// materials is for its teacher and administrators. Refusals are Slovenian, as the course-side endpoints answer.
#include <string>

#include "api/services.hpp"
#include "auth/session.hpp"
#include "model/entities.hpp"

namespace tavrel::api {

enum class CourseRight { Read, AddMembers };

// True when the user has at least one enrollment in the course.
bool is_enrolled(model::Store& store, const std::string& course_id, const std::string& user_id);

// Writing to a course (adding members or materials) is for its teacher and administrators.
bool may_write_to_course(Services& services, const auth::Session& caller, const model::Course& course);

// The course when the caller holds `right` on it; refuses with 404 when there is no such course and
// 403 when the caller lacks the right.
model::Course require_course_right(Services& services, const auth::Session& caller,
                                   const std::string& course_id, CourseRight right);

// The course named by the query parameter `courseId`, for a caller who may read it: 400 "Manjka courseId."
// when the parameter is missing, then the checks of require_course_right.
model::Course readable_course_from_query(Services& services, http::RequestContext& ctx,
                                         const auth::Session& caller);

}  // namespace tavrel::api
