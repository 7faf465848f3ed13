#pragma once
#include "api/services.hpp"
#include "core/router.hpp"

namespace tavrel::api {

// GET and POST /api/groups/canvases/{canvasId}/elements, for those who may use the canvas (the community
// canvas: everyone signed in; a group's canvas: the group's people; any other id: no one).
void register_canvas_elements(http::Router& router, Services& services);

}  // namespace tavrel::api
