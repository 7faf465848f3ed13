#pragma once
#include "api/services.hpp"
#include "core/router.hpp"

namespace tavrel::api {

// GET and POST /api/focus/sessions: the caller's timed study sessions.
void register_focus(http::Router& router, Services& services);

}  // namespace tavrel::api
