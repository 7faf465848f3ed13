#pragma once
#include "api/services.hpp"
#include "core/router.hpp"

namespace tavrel::api {

// GET and POST /api/groups/canvases/{canvasId}/elements. A canvas of a stored group is for the group's
// members and teacher; a canvas with no stored group (the community canvas) is open to every
// signed-in user.
void register_canvas_elements(http::Router& router, Services& services);

}  // namespace tavrel::api
