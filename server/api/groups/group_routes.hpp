#pragma once
#include "api/services.hpp"
#include "core/router.hpp"

namespace tavrel::api {

// The study-group endpoints under /api/groups: groups, members, messages, assignments, invites, joining,
// presence activities and canvas elements.
void register_groups(http::Router& router, Services& services);

}  // namespace tavrel::api
