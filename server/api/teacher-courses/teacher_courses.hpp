#pragma once
#include "api/services.hpp"
#include "core/router.hpp"

namespace tavrel::api {

// GET /api/teacher-courses?userId=: the courses a user runs, then those they joined.
void register_teacher_courses(http::Router& router, Services& services);

}  // namespace tavrel::api
