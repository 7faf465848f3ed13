#pragma once
#include "api/services.hpp"
#include "core/router.hpp"

namespace tavrel::api {

// GET /api/analytics/weakness-analysis, /api/analytics/suggestions, /api/analytics/comparison.
void register_analytics_insights(http::Router& router, Services& services);

}  // namespace tavrel::api
