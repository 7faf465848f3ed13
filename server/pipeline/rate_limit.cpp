/*
 * Limits requests per client with a sliding window counted in Redis. RateLimiter::check picks the
 * strict or the standard limiter by path, SlidingWindowLimiter runs the script that decides and
 * counts in one step, and refusalFor turns a refusal into body and headers. The limiters are
 * created on the first check that needs them. When no store is configured or the store fails,
 * requests pass unlimited, and after a failure the store is left alone for a pause shared by all
 * callers of the same RateLimiter.
 */
#include "pipeline/rate_limit.hpp"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdlib>

#include <fmt/format.h>

#include "base/metrics.hpp"

namespace tavrel::pipeline {

namespace {

// KEYS: current bucket, previous bucket. ARGV: limit, now (ms), window (ms), bucket lifetime (ms).
// Answers {allowed (1 or 0), current count after the request, weighted previous count}.
constexpr std::string_view kSlidingWindowScript = R"lua(
local limit = tonumber(ARGV[1])
local now = tonumber(ARGV[2])
local window = tonumber(ARGV[3])
local current = tonumber(redis.call("GET", KEYS[1]) or "0")
local previous = tonumber(redis.call("GET", KEYS[2]) or "0")
local weighted = math.floor((1 - (now % window) / window) * previous)
if weighted + current >= limit then
  return {0, current, weighted}
end
local count = redis.call("INCR", KEYS[1])
if count == 1 then
  redis.call("PEXPIRE", KEYS[1], ARGV[4])
end
return {1, count, weighted}
)lua";

// Checks the shape of the reply before reading it. The exception ends up in check, which treats it
// like any other store failure and lets the request pass.
std::int64_t integerAt(const redis::Reply& reply, std::size_t index) {
  const auto* items = reply.if_array();
  if (items == nullptr || items->size() <= index || !items->at(index).is_int64()) {
    throw redis::RedisError("unexpected answer from the rate-limit script");
  }
  return items->at(index).as_int64();
}

// Milliseconds as seconds with up to three decimals and no trailing zeros ("12.5", "60").
std::string secondsText(std::int64_t ms) {
  std::string text = std::to_string(ms / 1000);
  if (const auto fraction = ms % 1000; fraction != 0) {
    // The padding keeps the places right: 12050 ms leaves 50, written "050" and trimmed to "05",
    // giving "12.05" and not "12.5". The trimming ends because the fraction is not zero.
    std::string decimals = fmt::format("{:03}", fraction);
    while (decimals.back() == '0') decimals.pop_back();
    text += "." + decimals;
  }
  return text;
}

// A variable that is set but empty comes back as an empty string, distinct from one that is not
// set.
std::optional<std::string> processEnvironment(std::string_view name) {
  const char* value = std::getenv(std::string(name).c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

// A limiter's settings with its limit taken from the named setting when that holds a whole number
// from 1 to a billion; anything else keeps the default, with a warning.
LimiterSettings withLimitFrom(LimiterSettings settings, std::string_view name,
                              const std::optional<std::string>& value, Logger& log) {
  if (!value || value->empty()) return settings;
  std::int64_t limit = 0;
  const auto* end = value->data() + value->size();
  const auto [ptr, ec] = std::from_chars(value->data(), end, limit);
  // from_chars stops at the first character it cannot use, so "100x" parses as 100 and only the
  // test of ptr rejects it.
  if (ec != std::errc{} || ptr != end || limit < 1 || limit > 1'000'000'000) {
    log.warn("Rate limit setting ignored",
             {{"setting", std::string(name)}, {"reason", "not a whole number from 1 to 1000000000"},
              {"limit", settings.limit}});
    return settings;
  }
  settings.limit = limit;
  return settings;
}

// For measuring the pause after a failure: this clock does not jump when the system time is
// changed.
std::int64_t steadyMilliseconds() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Wall-clock time, because bucket numbers are derived from it and must agree between processes
// that share the store.
std::int64_t nowMilliseconds() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace

bool isSensitivePath(std::string_view path) {
  return std::any_of(kSensitiveEndpoints.begin(), kSensitiveEndpoints.end(),
                     [path](std::string_view prefix) { return path.starts_with(prefix); });
}

SlidingWindowLimiter::SlidingWindowLimiter(std::shared_ptr<redis::RedisClient> store,
                                           LimiterSettings settings)
    : store_(std::move(store)), settings_(std::move(settings)) {}

RateLimitResult SlidingWindowLimiter::limit(std::string_view clientKey, std::int64_t nowMs) {
  const auto index = windowIndex(nowMs, settings_.windowMs);
  // Redis runs a script without interleaving other commands, so two requests cannot both take the
  // last place. Example with limit 100 and a 60000 ms window, 15000 ms in: a previous count of 80
  // weighs floor(0.75 * 80) = 60, so a current count of 39 passes and becomes 40, and the next
  // request is refused at 60 + 40. Refused requests are not counted.
  const auto answer = store_->eval(
      kSlidingWindowScript,
      {bucketKey(settings_.keyPrefix, clientKey, index),
       bucketKey(settings_.keyPrefix, clientKey, index - 1)},
      {std::to_string(settings_.limit), std::to_string(nowMs), std::to_string(settings_.windowMs),
       std::to_string(bucketLifetimeMs(settings_.windowMs))});
  return resultFromCounts(integerAt(answer, 0) == 1, settings_.limit, integerAt(answer, 1),
                          integerAt(answer, 2), nowMs, settings_.windowMs);
}

RateLimitRefusal refusalFor(const RateLimitResult& result, std::int64_t nowMs) {
  const auto untilResetMs = std::max<std::int64_t>(0, result.resetMs - nowMs);
  // Whole seconds, rounded up so that a client does not return early: 12500 ms gives 13 here while
  // the body says 12.5. If the reset has already passed, the body says 0 and the header 1.
  const auto retryAfterSeconds = std::clamp<std::int64_t>((untilResetMs + 999) / 1000, 1, 60);
  RateLimitRefusal refusal;
  refusal.body = R"({"error":"Rate limit exceeded","retryAfter":)" + secondsText(untilResetMs) + "}";
  refusal.headers = {
      {"Content-Type", "application/json"},
      {"X-RateLimit-Limit", std::to_string(result.limit)},
      {"X-RateLimit-Remaining", "0"},
      {"X-RateLimit-Reset", std::to_string(result.resetMs)},
      {"Retry-After", std::to_string(retryAfterSeconds)},
  };
  return refusal;
}

RateLimiter::RateLimiter() : RateLimiter(Options{}) {}

RateLimiter::RateLimiter(Options options) : options_(std::move(options)) {
  // Filled in once here, so the other methods can call it without testing for an empty function.
  if (!options_.environment) options_.environment = processEnvironment;
}

Logger& RateLimiter::log() const {
  return options_.log != nullptr ? *options_.log : logger();
}

// Runs inside call_once, so the limits and the store address are read a single time. Exceptions
// are caught here, because one leaving call_once would make the next request try again.
void RateLimiter::createLimiters() {
  auto setting = [this](std::string_view name) { return options_.environment(name).value_or(""); };
  const redis::RedisSettings settings{setting("KV_REST_API_URL"), setting("KV_REST_API_TOKEN"),
                                      setting("REDIS_URL")};
  try {
    auto store = redis::makeRedisClient(settings, options_.timeouts);
    // Without a store both limiters stay null, which check takes as rate limiting being off.
    if (!store) return;
    standard_ = std::make_unique<SlidingWindowLimiter>(
        store, withLimitFrom(kStandardLimiter, "RATE_LIMIT_PER_MINUTE",
                             options_.environment("RATE_LIMIT_PER_MINUTE"), log()));
    strict_ = std::make_unique<SlidingWindowLimiter>(
        store, withLimitFrom(kStrictLimiter, "RATE_LIMIT_STRICT_PER_MINUTE",
                             options_.environment("RATE_LIMIT_STRICT_PER_MINUTE"), log()));
  } catch (const std::exception& failure) {
    metrics::process().redis_failures_rate_limit.add();
    // A failure between the two creations would leave only the standard limiter, so both are
    // dropped.
    standard_.reset();
    strict_.reset();
    log().error("KV initialization failed:", errorFields(failure));
  }
}

std::optional<RateLimitRefusal> RateLimiter::check(const RateLimitRequest& request) {
  return check(request, nowMilliseconds());
}

std::optional<RateLimitRefusal> RateLimiter::check(const RateLimitRequest& request, std::int64_t nowMs) {
  // Being set is enough, even to an empty value. This is asked on every call, before the limiters
  // are created.
  if (options_.environment("DESKTOP_ENV_PLATFORM")) {
    log().debug("Rate limiting skipped", {{"reason", "desktop environment detected"}});
    return std::nullopt;
  }
  std::call_once(created_, [this] { createLimiters(); });

  // Clients without a known address share one count.
  const std::string_view clientKey = request.clientAddress.empty() ? "unknown" : request.clientAddress;
  auto* limiter = isSensitivePath(request.path) ? strict_.get() : standard_.get();
  if (limiter == nullptr) {
    log().debug("Rate limiting skipped - limiter not initialized");
    return std::nullopt;
  }

  // During the pause no request waits for a store that has just failed.
  if (steadyMilliseconds() < storePausedUntil_.load()) {
    log().debug("Rate limiting skipped - store unavailable");
    return std::nullopt;
  }

  try {
    // The same nowMs serves the decision and the refusal, so the waiting time matches the window
    // that was counted.
    const auto result = limiter->limit(clientKey, nowMs);
    if (result.allowed) return std::nullopt;
    if (request.path.starts_with("/api/")) {
      SecurityLogger(log()).rateLimitExceeded(clientKey, request.path);
    }
    return refusalFor(result, nowMs);
  } catch (const std::exception& failure) {
    metrics::process().redis_failures_rate_limit.add();
    log().error("Rate limiting error (KV not configured):", errorFields(failure));
    // Starts the pause anew from this failure; once it is over, the next request tries the store
    // again.
    storePausedUntil_.store(steadyMilliseconds() + options_.pauseAfterFailure.count());
    return std::nullopt;
  }
}

RateLimiter& rateLimiter() {
  // Created on first use, and the language makes that initialization happen once even when several
  // threads arrive together.
  static RateLimiter shared;
  return shared;
}

}  // namespace tavrel::pipeline
