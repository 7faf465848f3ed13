#pragma once
#include "api/services.hpp"
#include "core/router.hpp"

namespace tavrel::api {

// GET /api/groups/{groupId}/activities and POST /api/groups/activities: each member's latest presence in a
// group.
void register_group_activities(http::Router& router, Services& services);

}  // namespace tavrel::api
