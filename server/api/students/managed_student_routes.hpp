#pragma once
#include "api/services.hpp"
#include "core/router.hpp"

namespace tavrel::api {

// The teacher's student management: GET/POST /api/students, GET /api/students/{id}/profile,
// GET/POST /api/students/{id}/materials and DELETE /api/students/{id}.
void register_managed_students(http::Router& router, Services& services);

}  // namespace tavrel::api
