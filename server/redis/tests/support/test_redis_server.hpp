#pragma once

#include <string>

namespace tavrel::testing {

// A throwaway redis-server for this test process, started through tests/services/redis.sh on
// first use and stopped when the process exits.
class TestRedisServer {
 public:
  static TestRedisServer& shared();
  ~TestRedisServer();

  const std::string& url() const { return url_; }  // redis://:PASSWORD@127.0.0.1:PORT/0

 private:
  TestRedisServer();
  std::string instance_;
  std::string url_;
};

}  // namespace tavrel::testing
