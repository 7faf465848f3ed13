#pragma once
#include "api/services.hpp"
#include "core/router.hpp"

namespace tavrel::api {

// GET /api/analytics/progress?period=7d|30d|90d: the caller's points per day and totals.
void register_analytics(http::Router& router, Services& services);

}  // namespace tavrel::api
