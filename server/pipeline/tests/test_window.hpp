#pragma once

#include <cstdint>

#include "pipeline/rate_limit_window.hpp"

namespace tavrel::testing {

// The start of a window far from any real clock (some window in 2025), so buckets never collide with
// other tests' runs.
inline constexpr std::int64_t kWindowStart = 29'430'000 * tavrel::pipeline::kRateLimitWindowMs;

}  // namespace tavrel::testing
