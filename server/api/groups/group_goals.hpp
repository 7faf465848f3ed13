#pragma once
#include "api/services.hpp"
#include "core/router.hpp"

namespace tavrel::api {

// GET and POST /api/groups/{groupId}/goals, PUT and DELETE /api/groups/{groupId}/goals/{goalId}: the
// group's goals. Its people read them; owners and moderators set, edit and remove them; an assignee
// moves a goal's progress.
void register_group_goals(http::Router& router, Services& services);

}  // namespace tavrel::api
