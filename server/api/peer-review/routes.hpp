#pragma once
#include "api/services.hpp"
#include "core/router.hpp"

namespace tavrel::api {

// GET /api/peer-review/submissions (every signed-in user: the shared work with its reviews, anonymous
// reviewers hidden) and POST (a student shares a piece of work). Reviews arrive over the real-time channel.
void register_peer_review(http::Router& router, Services& services);

}  // namespace tavrel::api
