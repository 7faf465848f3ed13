/*
 * Does the sums of the sliding-window limit without touching a store. Time is cut into fixed
 * windows; a decision adds the current window's count to a share of the previous one that shrinks
 * as the window passes. Both the local decision and the store's answer end in the same result
 * builder.
 */
#include "pipeline/rate_limit_window.hpp"

#include <algorithm>
#include <cmath>

namespace tavrel::pipeline {

std::int64_t windowIndex(std::int64_t nowMs, std::int64_t windowMs) {
  return nowMs / windowMs;
}

std::int64_t windowResetMs(std::int64_t nowMs, std::int64_t windowMs) {
  // A moment exactly on a boundary belongs to the new window: 60000 resets at 120000.
  return (windowIndex(nowMs, windowMs) + 1) * windowMs;
}

std::int64_t bucketLifetimeMs(std::int64_t windowMs) {
  // A bucket is still read as the previous one until the next window ends, up to two windows after
  // its first increment.
  return 2 * windowMs + 1000;
}

std::string bucketKey(std::string_view prefix, std::string_view clientKey, std::int64_t index) {
  std::string key;
  key.reserve(prefix.size() + clientKey.size() + 24);
  key.append(prefix).append(":").append(clientKey).append(":").append(std::to_string(index));
  return key;
}

// The store's script computes the same expression in double precision; keep the two in step.
std::int64_t weightedPreviousCount(std::int64_t previous, std::int64_t nowMs, std::int64_t windowMs) {
  const double elapsed = static_cast<double>(nowMs % windowMs) / static_cast<double>(windowMs);
  return static_cast<std::int64_t>(std::floor((1.0 - elapsed) * static_cast<double>(previous)));
}

RateLimitResult resultFromCounts(bool allowed, std::int64_t limit, std::int64_t countAfter,
                                 std::int64_t weightedPrevious, std::int64_t nowMs, std::int64_t windowMs) {
  RateLimitResult result;
  result.allowed = allowed;
  result.limit = limit;
  // With limit 100, countAfter 1 and weighted 50, 49 remain.
  result.remaining = allowed ? std::max<std::int64_t>(0, limit - (countAfter + weightedPrevious)) : 0;
  result.resetMs = windowResetMs(nowMs, windowMs);
  return result;
}

RateLimitResult slidingWindowDecision(std::int64_t limit, std::int64_t current, std::int64_t previous,
                                      std::int64_t nowMs, std::int64_t windowMs) {
  const auto weighted = weightedPreviousCount(previous, nowMs, windowMs);
  // At limit 100, a sum of 99 passes and 100 is refused.
  const bool allowed = weighted + current < limit;
  return resultFromCounts(allowed, limit, allowed ? current + 1 : current, weighted, nowMs, windowMs);
}

}  // namespace tavrel::pipeline
