#pragma once
// Teachers' side of enrollments: the enrollments of their own courses, enrolling a student by id and
// removing an enrollment.
#include "api/services.hpp"
#include "api/teacher/teacher_access.hpp"
#include "core/router.hpp"

namespace tavrel::api {

// The enrollments of the caller's courses, newest first, each with `course` { id, title } and
// `student`; only one course's when the query names `courseId` (any course, for an administrator).
http::Response enrollments_of_own_courses(Services& services, http::RequestContext& ctx, const Staff& staff);

// POST /api/enrollments { courseId, studentId, notes? } and DELETE /api/enrollments?id=.
void register_enrollment_changes(http::Router& router, Services& services);

}  // namespace tavrel::api
