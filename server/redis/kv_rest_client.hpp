#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "redis/redis_client.hpp"

namespace tavrel::redis {

// Redis over its HTTP interface: each command is POSTed as a JSON array of texts to the base
// URL with "Authorization: Bearer <token>"; the answer is {"result": ...} or {"error": "..."}.
// http:// and https:// (certificate and host name checked). Keeps a few connections alive.
class KvRestClient : public RedisClient {
 public:
  KvRestClient(const std::string& url, std::string token, RedisTimeouts timeouts);
  ~KvRestClient() override;

  Reply command(const std::vector<std::string>& arguments) override;

  struct Endpoint {
    bool secure = false;
    std::string host;
    std::string port;
    std::string target;
  };
  class Connection;

 private:
  std::unique_ptr<Connection> newConnection();
  std::unique_ptr<Connection> takeIdle();
  void giveBack(std::unique_ptr<Connection> connection);

  Endpoint endpoint_;
  std::string token_;
  RedisTimeouts timeouts_;
  struct Tls;
  std::unique_ptr<Tls> tls_;
  std::mutex mutex_;
  std::vector<std::unique_ptr<Connection>> idle_;
};

}  // namespace tavrel::redis
