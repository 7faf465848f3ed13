#pragma once
// Failed sign-ins per account: after 10 failures within 15 minutes the account refuses sign-in
// attempts (the right password too) until the oldest failure is 15 minutes old. Other accounts,
// and the same person from elsewhere on other accounts, are not affected. Kept in this process, or,
// given Redis, in Redis, so that several server processes count an account's failures together
// (while Redis fails, each process counts on its own). Blocking with Redis: worker threads only.
#include <chrono>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "redis/redis_client.hpp"

namespace tavrel::auth {

class SignInLimiter {
 public:
  using Clock = std::chrono::steady_clock;

  explicit SignInLimiter(std::size_t max_failures = 10, Clock::duration window = std::chrono::minutes(15),
                         std::shared_ptr<redis::RedisClient> shared = nullptr);

  // True when the account (by the e-mail as submitted) may try now.
  bool allowed(const std::string& email, Clock::time_point now = Clock::now());
  void record_failure(const std::string& email, Clock::time_point now = Clock::now());
  // A successful sign-in forgets the account's failures.
  void record_success(const std::string& email);

 private:
  void forget_old(std::deque<Clock::time_point>& failures, Clock::time_point now) const;
  bool allowed_here(const std::string& email, Clock::time_point now);
  void record_failure_here(const std::string& email, Clock::time_point now);
  std::string shared_key(const std::string& email) const;
  // Runs a step in Redis; false (after a warning) when Redis failed.
  template <class Step>
  bool in_redis(Step&& step);

  std::size_t max_failures_;
  Clock::duration window_;
  std::mutex mutex_;
  std::unordered_map<std::string, std::deque<Clock::time_point>> failures_;
  std::shared_ptr<redis::RedisClient> shared_;
};

}  // namespace tavrel::auth
