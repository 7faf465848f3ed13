#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "redis/redis_client.hpp"

struct redisContext;

namespace tavrel::redis {

struct RedisEndpoint {
  std::string host;
  std::uint16_t port = 6379;
  std::string username;
  std::string password;
  int database = 0;
};

// Reads redis://[[user]:password@]host[:port][/db]; throws RedisError (without the password).
RedisEndpoint parseRedisUrl(std::string_view url);

// The Redis protocol through hiredis. Keeps a few idle connections for reuse; a broken one is
// dropped and the next command connects anew.
class RespClient : public RedisClient {
 public:
  RespClient(RedisEndpoint endpoint, RedisTimeouts timeouts);
  ~RespClient() override;

  Reply command(const std::vector<std::string>& arguments) override;

 private:
  struct ContextDeleter {
    void operator()(redisContext* context) const;
  };
  using Connection = std::unique_ptr<redisContext, ContextDeleter>;

  Connection connect() const;
  Connection takeIdle();
  void giveBack(Connection connection);

  RedisEndpoint endpoint_;
  RedisTimeouts timeouts_;
  std::mutex mutex_;
  std::vector<Connection> idle_;
};

}  // namespace tavrel::redis
