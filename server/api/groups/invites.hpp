#pragma once
#include "api/services.hpp"
#include "core/router.hpp"

namespace tavrel::api {

// GET and POST /api/groups/invites (the invitation codes the caller created), GET
// /api/groups/{groupId}/invites (a group's codes, for its members) and POST /api/groups/join.
void register_group_invites(http::Router& router, Services& services);

}  // namespace tavrel::api
