/*
 * Chooses the transport for the store and builds EVAL calls that work over either one. Settings
 * are read from the environment into a plain struct, and the factory turns them into an HTTP or a
 * Redis-protocol client. Callers then see only the shared command() interface.
 */
#include "redis/redis_client.hpp"

#include <cstdlib>

#include "redis/kv_rest_client.hpp"
#include "redis/resp_client.hpp"

namespace tavrel::redis {

namespace {
std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::string(value) : std::string();
}
}  // namespace

Reply RedisClient::eval(std::string_view script, const std::vector<std::string>& keys,
                        const std::vector<std::string>& arguments) {
  std::vector<std::string> words;
  words.reserve(3 + keys.size() + arguments.size());
  words.emplace_back("EVAL");
  words.emplace_back(script);
  // EVAL needs the key count to split KEYS from ARGV: one key "k" and one argument "41" are sent
  // as EVAL, script, 1, k, 41.
  words.push_back(std::to_string(keys.size()));
  words.insert(words.end(), keys.begin(), keys.end());
  words.insert(words.end(), arguments.begin(), arguments.end());
  return command(words);
}

RedisSettings RedisSettings::fromEnvironment() {
  return RedisSettings{environment("KV_REST_API_URL"), environment("KV_REST_API_TOKEN"),
                       environment("REDIS_URL")};
}

std::shared_ptr<RedisClient> makeRedisClient(const RedisSettings& settings, RedisTimeouts timeouts) {
  // An HTTP address without its token doesn't count, so such settings fall through to REDIS_URL.
  if (settings.hasKvRest()) {
    return std::make_shared<KvRestClient>(settings.kvRestUrl, settings.kvRestToken, timeouts);
  }
  if (!settings.redisUrl.empty()) {
    return std::make_shared<RespClient>(parseRedisUrl(settings.redisUrl), timeouts);
  }
  return nullptr;
}

}  // namespace tavrel::redis
