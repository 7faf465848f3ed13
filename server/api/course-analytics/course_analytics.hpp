#pragma once
#include "api/services.hpp"
#include "core/router.hpp"

namespace tavrel::api {

// GET /api/course-analytics?courseId=: member count and the first member of a course.
void register_course_analytics(http::Router& router, Services& services);

}  // namespace tavrel::api
