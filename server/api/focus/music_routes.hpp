#pragma once
#include "api/services.hpp"
#include "core/router.hpp"

namespace tavrel::api {

// POST /api/focus/music (the address of a music type's loop) and
// GET /api/focus/music/tracks/{track} (the loop itself, e.g. "lofi.wav").
void register_focus_music(http::Router& router, Services& services);

}  // namespace tavrel::api
