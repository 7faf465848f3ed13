#pragma once
#include "api/services.hpp"
#include "core/router.hpp"

namespace tavrel::api {

// The parent portal's data: GET /api/parent/students, the students linked to the calling parent with
// figures from their stored study data.
void register_parent(http::Router& router, Services& services);

}  // namespace tavrel::api
