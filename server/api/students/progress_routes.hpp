#pragma once
#include "api/services.hpp"
#include "core/router.hpp"

namespace tavrel::api {

// GET /api/students/gamification, POST /api/students/unlock-feature, GET /api/students/knowledge-heatmap.
void register_student_progress(http::Router& router, Services& services);

}  // namespace tavrel::api
