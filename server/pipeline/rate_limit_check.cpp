/*
 * Turns the server configuration into the request chain's rate-limit step. A lookup function
 * answers the limiter's named settings from a copy of the Config, and the returned callable asks
 * the limiter about a request and converts a refusal into an HTTP response. Copies of that
 * callable share one RateLimiter, and with it the pause after a store failure.
 */
#include "pipeline/rate_limit_check.hpp"

#include "core/responses.hpp"
#include "pipeline/rate_limit.hpp"
#include "redis/redis_client.hpp"

namespace tavrel::pipeline {

RateLimitCheck make_rate_limit_check(const Config& config) {
  RateLimiter::Options options;
  // The Config is captured by value because the settings are read at the first check, possibly
  // after the caller's object is gone.
  options.environment = [config](std::string_view name) -> std::optional<std::string> {
    auto set = [](const std::string& v) { return v.empty() ? std::nullopt : std::optional<std::string>(v); };
    if (name == "KV_REST_API_URL") return set(config.kv_rest_api_url);
    if (name == "KV_REST_API_TOKEN") return set(config.kv_rest_api_token);
    if (name == "REDIS_URL") return set(config.redis_url);
    if (name == "DESKTOP_ENV_PLATFORM")
      return config.desktop_platform ? std::optional<std::string>("1") : std::nullopt;
    // Zero or less reads as unset, which leaves the built-in 100 or 10 in force.
    auto limit = [](std::int64_t v) { return v > 0 ? std::optional<std::string>(std::to_string(v)) : std::nullopt; };
    if (name == "RATE_LIMIT_PER_MINUTE") return limit(config.rate_limit_per_minute);
    if (name == "RATE_LIMIT_STRICT_PER_MINUTE") return limit(config.rate_limit_strict_per_minute);
    return std::nullopt;
  };
  auto limiter = std::make_shared<RateLimiter>(std::move(options));
  return [limiter](const http::RequestContext& ctx) -> std::optional<http::Response> {
    const RateLimitRequest request{ctx.path(), ctx.remote_address()};
    auto refusal = limiter->check(request);
    if (!refusal) return std::nullopt;
    http::Response res = http::text_response(refusal->status, refusal->body, "application/json");
    for (auto& [name, value] : refusal->headers) res.set(name, value);
    return res;
  };
}

bool rate_limits_counted(const Config& config) {
  return !config.desktop_platform &&
         redis::RedisSettings{config.kv_rest_api_url, config.kv_rest_api_token, config.redis_url}.configured();
}

}  // namespace tavrel::pipeline
