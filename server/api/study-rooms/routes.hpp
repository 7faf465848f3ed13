#pragma once
// GET/POST /api/study-rooms and POST /api/study-rooms/{roomId}/join.
#include "api/services.hpp"
#include "core/router.hpp"

namespace tavrel::api {

void register_study_rooms(http::Router& router, Services& services);

}  // namespace tavrel::api
