#pragma once
#include "api/services.hpp"
#include "core/router.hpp"

namespace tavrel::api {

// GET /api/course-tasks?courseId= (the course's teacher, its students, administrators) and
// POST /api/course-tasks (the course's teacher and administrators).
void register_course_tasks(http::Router& router, Services& services);

}  // namespace tavrel::api
