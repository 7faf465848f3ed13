#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include "redis/resp_client.hpp"

namespace tavrel::testing {

// A small HTTP interface in front of a real Redis for the tests: POST a JSON array command with
// "Authorization: Bearer <token>", get {"result": ...} or {"error": ...}. Runs on its own thread.
class KvRestBridge {
 public:
  KvRestBridge(const std::string& redisUrl, std::string token);
  ~KvRestBridge();

  std::string url() const;  // http://127.0.0.1:PORT/
  const std::string& token() const { return token_; }

 private:
  boost::asio::io_context io_;
  boost::asio::ip::tcp::acceptor acceptor_;
  std::string token_;
  redis::RespClient redis_;
  std::thread thread_;
};

}  // namespace tavrel::testing
