#pragma once
#include "api/services.hpp"
#include "core/router.hpp"

namespace tavrel::api {

// POST /api/users (public registration) and GET /api/users/me (the caller's own record).
void register_users(http::Router& router, Services& services);

}  // namespace tavrel::api
