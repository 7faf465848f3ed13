#pragma once

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <boost/json/value.hpp>

namespace tavrel::redis {

// A store answer: null for a missing value, an integer, a text (bulk or status), or an array of these.
using Reply = boost::json::value;

// A store error, a failed connection or a time-out. Messages never contain passwords or tokens.
class RedisError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct RedisTimeouts {
  std::chrono::milliseconds connect{500};
  std::chrono::milliseconds command{500};
};

// A blocking Redis client; call it from worker threads only. Implementations are thread-safe.
class RedisClient {
 public:
  virtual ~RedisClient() = default;

  // Runs one command, e.g. {"INCR", "counter"}; throws RedisError.
  virtual Reply command(const std::vector<std::string>& arguments) = 0;

  // EVAL of a Lua script with its keys and arguments; throws RedisError.
  Reply eval(std::string_view script, const std::vector<std::string>& keys,
             const std::vector<std::string>& arguments);
};

// Where the store is: the HTTP interface (KV_REST_API_URL with KV_REST_API_TOKEN) or the Redis
// protocol (REDIS_URL, redis://[[user]:password@]host[:port][/db]).
struct RedisSettings {
  std::string kvRestUrl;
  std::string kvRestToken;
  std::string redisUrl;

  static RedisSettings fromEnvironment();
  bool hasKvRest() const { return !kvRestUrl.empty() && !kvRestToken.empty(); }
  bool configured() const { return hasKvRest() || !redisUrl.empty(); }
};

// The client for the configured store (the HTTP interface wins when both are set), or null when
// none is configured. Connects lazily; throws RedisError for settings that can't work.
std::shared_ptr<RedisClient> makeRedisClient(const RedisSettings& settings, RedisTimeouts timeouts = {});

}  // namespace tavrel::redis
