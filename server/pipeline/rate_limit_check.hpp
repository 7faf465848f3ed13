#pragma once
// Connects the request chain to the Redis-backed limiters, configured from the server's settings.
#include "core/config.hpp"
#include "pipeline/pipeline.hpp"

namespace tavrel::pipeline {

RateLimitCheck make_rate_limit_check(const Config& config);
// True when the check counts requests in Redis (false when no store is configured or on the desktop).
bool rate_limits_counted(const Config& config);

}  // namespace tavrel::pipeline
