/*
 * Checks the sliding-window rate limiter at fixed instants counted from kWindowStart, so no case
 * depends on the real clock. A table drives the weighting of the previous window and the decision
 * to allow or refuse; the other tests pin the bucket key and lifetime, the sensitive path
 * prefixes, and the 429 answer built from a refused result.
 */
#include <gtest/gtest.h>

#include "pipeline/rate_limit.hpp"
#include "pipeline/rate_limit_window.hpp"
#include "test_window.hpp"

namespace {

using namespace tavrel::pipeline;

using tavrel::testing::kWindowStart;

struct WindowCase {
  std::int64_t limit, current, previous, offsetMs;
  bool allowed;
  std::int64_t weighted, remaining;
};

TEST(SlidingWindow, DecisionTable) {
  // Rows can be worked by hand: weighted is previous * (1 - offset / 60'000) rounded down, a
  // request passes while current + weighted is below limit, and remaining is limit - current -
  // weighted - 1, or 0 when refused. With limit 100, current 10, previous 100 and offset 45'000,
  // weighted is 25, 35 is below 100, and 64 remain.
  const WindowCase cases[] = {
      // limit  C    P    offset   allowed weighted remaining
      {100, 0, 0, 0, true, 0, 99},
      {100, 98, 0, 59'999, true, 0, 1},
      {100, 99, 0, 1'000, true, 0, 0},    // the 100th request passes
      {100, 100, 0, 1'000, false, 0, 0},  // the 101st is refused
      {100, 0, 100, 0, false, 100, 0},    // a full previous window counts whole at the boundary
      {100, 0, 100, 1, true, 99, 0},      // one millisecond later 99.998 rounds down
      {100, 50, 100, 30'000, false, 50, 0},
      {100, 49, 100, 30'000, true, 50, 0},
      {100, 10, 100, 45'000, true, 25, 64},
      {100, 0, 100, 59'999, true, 0, 99},
      {10, 0, 9, 0, true, 9, 0},
      {10, 1, 9, 0, false, 9, 0},
      {10, 3, 3, 20'000, true, 2, 4},  // (1 - 1/3) * 3 is 2 in double arithmetic
  };
  for (const auto& c : cases) {
    const auto now = kWindowStart + c.offsetMs;
    SCOPED_TRACE(testing::Message() << "limit " << c.limit << " C " << c.current << " P " << c.previous
                                    << " +" << c.offsetMs);
    EXPECT_EQ(weightedPreviousCount(c.previous, now), c.weighted);
    const auto result = slidingWindowDecision(c.limit, c.current, c.previous, now);
    EXPECT_EQ(result.allowed, c.allowed);
    EXPECT_EQ(result.remaining, c.remaining);
    EXPECT_EQ(result.limit, c.limit);
    EXPECT_EQ(result.resetMs, kWindowStart + kRateLimitWindowMs);
  }
}

TEST(SlidingWindow, BucketKeysAndLifetime) {
  EXPECT_EQ(windowIndex(kWindowStart + 59'999), 29'430'000);
  EXPECT_EQ(windowIndex(kWindowStart + 60'000), 29'430'001);
  EXPECT_EQ(bucketKey("p", "203.0.113.1, 10.0.0.1", 7), "p:203.0.113.1, 10.0.0.1:7");
  // Two windows of 60'000 ms plus one second: a bucket is current in its own window and read as
  // previous in the next, so it has to outlive both.
  EXPECT_EQ(bucketLifetimeMs(), 121'000);
}

TEST(RateLimitRequestRules, SensitivePrefixes) {
  for (const char* path : {"/api/users", "/api/users/me", "/api/admin/users", "/api/ai/generate",
                           "/api/students/fake-tests/generate", "/api/auth/change-password"}) {
    EXPECT_TRUE(isSensitivePath(path)) << path;
  }
  // Near misses: /api/ai/chat shares only its parent with a sensitive path, and /admin/users lacks
  // the /api part.
  for (const char* path :
       {"/dashboard/student", "/api/health", "/api/auth/session", "/api/ai/chat", "/admin/users"}) {
    EXPECT_FALSE(isSensitivePath(path)) << path;
  }
}

TEST(RateLimitRefusalAnswer, BodyAndHeaders) {
  const RateLimitResult refused{false, 100, 0, kWindowStart + kRateLimitWindowMs};
  // 12'500 ms are left: the body gives them exactly, as 12.5 seconds, while the header rounds up
  // to 13.
  auto answer = refusalFor(refused, kWindowStart + 47'500);
  EXPECT_EQ(answer.status, 429u);
  EXPECT_EQ(answer.body, R"({"error":"Rate limit exceeded","retryAfter":12.5})");
  const std::vector<std::pair<std::string, std::string>> expected{
      {"Content-Type", "application/json"},
      {"X-RateLimit-Limit", "100"},
      {"X-RateLimit-Remaining", "0"},
      {"X-RateLimit-Reset", std::to_string(kWindowStart + kRateLimitWindowMs)},
      {"Retry-After", "13"},
  };
  EXPECT_EQ(answer.headers, expected);

  auto header = [](const RateLimitRefusal& r, const std::string& name) {
    for (const auto& [key, value] : r.headers) {
      if (key == name) return value;
    }
    return std::string();
  };
  // Retry-After stays within 1..60 at both ends of the window.
  EXPECT_EQ(header(refusalFor(refused, kWindowStart), "Retry-After"), "60");
  EXPECT_EQ(refusalFor(refused, kWindowStart).body, R"({"error":"Rate limit exceeded","retryAfter":60})");
  // A single millisecond left still rounds up to 1, not down to 0.
  EXPECT_EQ(header(refusalFor(refused, kWindowStart + 59'999), "Retry-After"), "1");
  EXPECT_EQ(refusalFor(refused, kWindowStart + 59'999).body,
            R"({"error":"Rate limit exceeded","retryAfter":0.001})");
}

}  // namespace
