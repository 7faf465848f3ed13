#pragma once
#include "api/services.hpp"
#include "core/router.hpp"

namespace tavrel::api {

// GET/PUT /api/users/{userId}/ai-settings, POST /api/ai/models and the same-origin Ollama model list
// under /api/ai/ollama (GET api/tags; POST api/pull for administrators), so the
// browser's Ollama address can point at it.
void register_ai_settings(http::Router& router, Services& services);

}  // namespace tavrel::api
