#pragma once
#include "api/services.hpp"
#include "core/router.hpp"

namespace tavrel::api {

// GET, POST and DELETE /api/ai/chat: the caller's stored AI chat and one conversation turn at a time.
void register_ai_chat(http::Router& router, Services& services);

}  // namespace tavrel::api
