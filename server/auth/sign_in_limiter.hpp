#pragma once
// Failed sign-ins per account: after 10 failures within 15 minutes the account refuses sign-in
// attempts (the right password too) until the oldest failure is 15 minutes old. Other accounts,
// and the same person from elsewhere on other accounts, are not affected. Kept in this process.
#include <chrono>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>

namespace tavrel::auth {

class SignInLimiter {
 public:
  using Clock = std::chrono::steady_clock;

  explicit SignInLimiter(std::size_t max_failures = 10, Clock::duration window = std::chrono::minutes(15));

  // True when the account (by the e-mail as submitted) may try now.
  bool allowed(const std::string& email, Clock::time_point now = Clock::now());
  void record_failure(const std::string& email, Clock::time_point now = Clock::now());
  // A successful sign-in forgets the account's failures.
  void record_success(const std::string& email);

 private:
  void forget_old(std::deque<Clock::time_point>& failures, Clock::time_point now) const;

  std::size_t max_failures_;
  Clock::duration window_;
  std::mutex mutex_;
  std::unordered_map<std::string, std::deque<Clock::time_point>> failures_;
};

}  // namespace tavrel::auth
