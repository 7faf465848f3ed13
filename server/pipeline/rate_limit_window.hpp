#pragma once
// The arithmetic of the sliding-window rate limit, free of any store so that it can be checked alone.

#include <cstdint>
#include <string>
#include <string_view>

namespace tavrel::pipeline {

inline constexpr std::int64_t kRateLimitWindowMs = 60000;

struct RateLimitResult {
  bool allowed = true;
  std::int64_t limit = 0;
  std::int64_t remaining = 0;  // what is left of the allowance after this request, at least 0
  std::int64_t resetMs = 0;    // end of the current window, Unix milliseconds
};

// The window a moment falls in: its index (now / window, rounded down) and its end.
std::int64_t windowIndex(std::int64_t nowMs, std::int64_t windowMs = kRateLimitWindowMs);
std::int64_t windowResetMs(std::int64_t nowMs, std::int64_t windowMs = kRateLimitWindowMs);

// How long a bucket lives after its first increment: two windows and a second.
std::int64_t bucketLifetimeMs(std::int64_t windowMs = kRateLimitWindowMs);

// "<prefix>:<client key>:<window index>"
std::string bucketKey(std::string_view prefix, std::string_view clientKey, std::int64_t windowIndex);

// The previous window's count weighted by the part of it that still overlaps the last window:
// floor((1 - (now mod window) / window) * previous).
std::int64_t weightedPreviousCount(std::int64_t previous, std::int64_t nowMs,
                                   std::int64_t windowMs = kRateLimitWindowMs);

// The decision for one request, given the counts read before it: refused when the weighted previous
// count plus the current count has reached the limit; otherwise the current count goes up by one.
RateLimitResult slidingWindowDecision(std::int64_t limit, std::int64_t current, std::int64_t previous,
                                      std::int64_t nowMs, std::int64_t windowMs = kRateLimitWindowMs);

// The result once the store has decided: it answers whether the request was allowed, the current
// bucket's count after the request and the weighted previous count.
RateLimitResult resultFromCounts(bool allowed, std::int64_t limit, std::int64_t countAfter,
                                 std::int64_t weightedPrevious, std::int64_t nowMs,
                                 std::int64_t windowMs = kRateLimitWindowMs);

}  // namespace tavrel::pipeline
