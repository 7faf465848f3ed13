#pragma once
#include "api/services.hpp"
#include "core/router.hpp"

namespace tavrel::api {

// POST /api/ai/query-stream (plain text, streamed), /api/ai/query and /api/ai/generate.
void register_ai_queries(http::Router& router, Services& services);

}  // namespace tavrel::api
