#pragma once
#include "api/services.hpp"
#include "core/router.hpp"

namespace tavrel::api {

// GET /api/courses (every course with the enrollments the caller may see) and POST /api/courses.
void register_courses(http::Router& router, Services& services);

}  // namespace tavrel::api
