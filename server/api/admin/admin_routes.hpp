#pragma once
#include "api/services.hpp"
#include "core/router.hpp"

namespace tavrel::api {

// The administrators' account management: GET and POST /api/admin/users, PUT and DELETE
// /api/admin/users/{id}. Every call checks the caller's stored role, not the one in the session.
void register_admin(http::Router& router, Services& services);

}  // namespace tavrel::api
