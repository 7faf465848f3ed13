#pragma once

#include <memory>
#include <string>
#include <vector>

#include "net/outgoing_http.hpp"
#include "redis/redis_client.hpp"

namespace tavrel::redis {

// Redis over its HTTP interface: each command is POSTed as a JSON array of texts to the base
// URL with "Authorization: Bearer <token>"; the answer is {"result": ...} or {"error": "..."}.
// http:// and https:// (certificate and host name checked), through the server's one outgoing
// client, on a few kept-alive connections.
class KvRestClient : public RedisClient {
 public:
  KvRestClient(const std::string& url, std::string token, RedisTimeouts timeouts);
  ~KvRestClient() override;

  Reply command(const std::vector<std::string>& arguments) override;

 private:
  std::string url_;
  std::string token_;
  RedisTimeouts timeouts_;
  net::ConnectionPool connections_;
};

}  // namespace tavrel::redis
