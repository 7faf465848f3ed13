#pragma once
// Connects the request chain to the Redis-backed limiters, configured from the server's settings.
#include "core/config.hpp"
#include "pipeline/pipeline.hpp"

namespace tavrel::pipeline {

RateLimitCheck make_rate_limit_check(const Config& config);

}  // namespace tavrel::pipeline
