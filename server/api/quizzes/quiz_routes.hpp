#pragma once
#include "api/services.hpp"
#include "core/router.hpp"

namespace tavrel::api {

// GET /api/quizzes[?courseId=]: a teacher's own quizzes, a student's quizzes of the courses they are
// enrolled in, every quiz for administrators. POST /api/quizzes: teachers and administrators, in a
// course of their own.
void register_quizzes(http::Router& router, Services& services);

}  // namespace tavrel::api
