#pragma once
#include "api/services.hpp"
#include "core/router.hpp"

namespace tavrel::api {

// GET /api/users/search?email=: for teachers and administrators, the student account with exactly
// that address (as a list of at most one { id, name, email, createdAt }).
void register_user_search(http::Router& router, Services& services);

}  // namespace tavrel::api
