#pragma once
#include "api/services.hpp"
#include "core/router.hpp"

namespace tavrel::api {

// GET /api/health: { status: "ok", timestamp, uptime } for anyone.
http::Response health_answer();
void register_health(http::Router& router, Services& services);

}  // namespace tavrel::api
