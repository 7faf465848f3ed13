#pragma once
#include "api/services.hpp"
#include "core/router.hpp"

namespace tavrel::api {

// GET and POST /api/groups, /api/groups/invites and /api/groups/canvases/{canvasId}/elements.
void register_groups(http::Router& router, Services& services);

}  // namespace tavrel::api
