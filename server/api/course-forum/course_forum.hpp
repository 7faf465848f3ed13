#pragma once
#include "api/services.hpp"
#include "core/router.hpp"

namespace tavrel::api {

// GET /api/course-forum?courseId= (the posts of a course's forum) and POST /api/course-forum (a new
// post; the course's forum "Forum" is created with the first one).
void register_course_forum(http::Router& router, Services& services);

}  // namespace tavrel::api
