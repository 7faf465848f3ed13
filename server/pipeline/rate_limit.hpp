#pragma once
// Per-client rate limits kept in Redis: a standard limiter (100 requests a minute) and a strict one
// (10 a minute) for sensitive paths; RATE_LIMIT_PER_MINUTE and RATE_LIMIT_STRICT_PER_MINUTE change
// them (many clients behind one address, load runs). Each request is counted once, against the limiter its path
// selects, and the two limiters keep separate buckets. The checks block on the store: call them
// from worker threads. A store that fails or doesn't answer in time lets requests through.

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "logging/logger.hpp"
#include "logging/security_logger.hpp"
#include "pipeline/rate_limit_window.hpp"
#include "redis/redis_client.hpp"

namespace tavrel::pipeline {

struct LimiterSettings {
  std::string keyPrefix;
  std::int64_t limit = 0;
  std::int64_t windowMs = kRateLimitWindowMs;
};

// Neither prefix is a prefix of the other's keys, whatever the client key holds.
inline const LimiterSettings kStandardLimiter{"tavrel:ratelimit:standard", 100};
inline const LimiterSettings kStrictLimiter{"tavrel:ratelimit:strict", 10};

inline constexpr std::array<std::string_view, 8> kSensitiveEndpoints{"/api/ai/generate",
                                                                     "/api/ai/query",
                                                                     "/api/teacher/fake-tests/generate",
                                                                     "/api/students/fake-tests/generate",
                                                                     "/api/users",
                                                                     "/api/auth/change-password",
                                                                     "/api/admin",
                                                                     "/api/telemetry"};

// Plain prefix test: "/api/users/me" and everything under "/api/admin" are sensitive.
bool isSensitivePath(std::string_view path);

// One sliding-window limiter. The read, the test and the increment run as one script in the store,
// so several servers share the limit correctly.
class SlidingWindowLimiter {
 public:
  SlidingWindowLimiter(std::shared_ptr<redis::RedisClient> store, LimiterSettings settings);

  // Counts one request of the client at the given time; throws redis::RedisError on store failures.
  RateLimitResult limit(std::string_view clientKey, std::int64_t nowMs);
  const LimiterSettings& settings() const { return settings_; }

 private:
  std::shared_ptr<redis::RedisClient> store_;
  LimiterSettings settings_;
};

// The 429 answer for a refused request.
struct RateLimitRefusal {
  unsigned status = 429;
  std::string body;  // {"error":"Rate limit exceeded","retryAfter":<seconds until reset, fractional>}
  std::vector<std::pair<std::string, std::string>> headers;  // Content-Type, X-RateLimit-*, Retry-After
};

RateLimitRefusal refusalFor(const RateLimitResult& result, std::int64_t nowMs);

// What the limit check needs of a request.
struct RateLimitRequest {
  std::string_view path;
  // The client's address (http::client_address): the peer, or the address a trusted proxy
  // appended. Never a header value the client chose, so a client cannot pick its own buckets.
  std::string_view clientAddress;
};

// The pair of limiters, created at the first check from the settings and kept for the life of the
// process (a failed creation is not retried).
class RateLimiter {
 public:
  // Reads one setting; nothing when it is unset.
  using Environment = std::function<std::optional<std::string>(std::string_view name)>;

  struct Options {
    Environment environment;  // default: the process environment
    redis::RedisTimeouts timeouts{std::chrono::milliseconds(500), std::chrono::milliseconds(500)};
    Logger* log = nullptr;  // default: the shared logger
    // After a store failure, requests pass without asking the store for this long, so that a
    // store that has gone silent doesn't hold every request for the whole time-out.
    std::chrono::milliseconds pauseAfterFailure{2000};
  };

  RateLimiter();
  explicit RateLimiter(Options options);

  // Counts the request against the limiter its path selects. Nothing: go on. Otherwise the 429
  // answer to send; a refusal on an "/api/" path is also recorded as a security event.
  std::optional<RateLimitRefusal> check(const RateLimitRequest& request, std::int64_t nowMs);
  std::optional<RateLimitRefusal> check(const RateLimitRequest& request);

 private:
  void createLimiters();
  Logger& log() const;

  Options options_;
  std::once_flag created_;
  std::unique_ptr<SlidingWindowLimiter> standard_;
  std::unique_ptr<SlidingWindowLimiter> strict_;
  std::atomic<std::int64_t> storePausedUntil_{0};  // steady-clock milliseconds
};

// The shared pair used by the request chain.
RateLimiter& rateLimiter();

}  // namespace tavrel::pipeline
