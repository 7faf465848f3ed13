#pragma once
#include "api/services.hpp"
#include "core/router.hpp"

namespace tavrel::api {

// GET /api/enrollments: the caller's enrollments, newest first, each with its course.
void register_enrollments(http::Router& router, Services& services);

}  // namespace tavrel::api
