#pragma once
#include "api/services.hpp"
#include "core/router.hpp"

namespace tavrel::api {

// GET /api/adaptive-learning/path: one step per enrolled course, plus a recommendation once a
// course is completed.
void register_adaptive_learning(http::Router& router, Services& services);

}  // namespace tavrel::api
