#pragma once
#include "api/services.hpp"
#include "core/router.hpp"

namespace tavrel::api {

// GET and POST /api/groups/{groupId}/messages: the group's messages, for its members only; and POST
// /api/groups/{groupId}/assignments: work given to the group by its managers.
void register_group_messages(http::Router& router, Services& services);

}  // namespace tavrel::api
