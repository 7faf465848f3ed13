#pragma once
#include "api/services.hpp"
#include "core/router.hpp"

namespace tavrel::api {

// GET /api/course-members?courseId= (the course's enrollments with their students) and
// POST /api/course-members (enrols the user with the submitted e-mail).
void register_course_members(http::Router& router, Services& services);

}  // namespace tavrel::api
