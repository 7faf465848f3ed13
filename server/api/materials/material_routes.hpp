#pragma once
#include "api/services.hpp"
#include "core/router.hpp"

namespace tavrel::api {

// GET /api/materials (the caller's own materials and those of the courses they are enrolled in) and
// POST /api/materials (a text material of the caller, optionally in a course).
void register_materials(http::Router& router, Services& services);

}  // namespace tavrel::api
