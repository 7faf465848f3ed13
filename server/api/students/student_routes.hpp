#pragma once
#include "api/services.hpp"
#include "core/router.hpp"

namespace tavrel::api {

// GET /api/students/profile, GET /api/students/assigned-tests.
void register_students(http::Router& router, Services& services);

}  // namespace tavrel::api
