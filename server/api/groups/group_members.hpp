#pragma once
#include "api/services.hpp"
#include "core/router.hpp"

namespace tavrel::api {

// PUT and DELETE /api/groups/{groupId}/members/{userId}: a manager changes a member's role or removes them; a
// member leaves.
void register_group_members(http::Router& router, Services& services);

}  // namespace tavrel::api
