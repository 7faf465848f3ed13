#pragma once
#include "api/services.hpp"
#include "core/router.hpp"

namespace tavrel::api {

// The administration area's figures and settings: GET /api/admin/status (is the area switched on),
// GET /api/admin/stats, GET and PUT /api/admin/settings.
void register_admin_overview(http::Router& router, Services& services);

}  // namespace tavrel::api
