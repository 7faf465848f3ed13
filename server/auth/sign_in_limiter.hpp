#pragma once
// Failed sign-ins slow down the one who fails, never the account's owner elsewhere: failures are counted
// per account AND client address. The first few failures cost nothing; each one after them makes that
// address wait twice as long as the last before it may try the account again (from half a minute up to
// a quarter of an hour). A successful sign-in from the address forgets its failures; an hour without
// failures forgets them too. Nothing ever locks the account itself: from another address (the owner's
// phone, say) sign-in works as before, and the owner can wipe every delay of the account by proving
// who they are another way (forgive(), for a reset link sent by e-mail).
// Kept in this process, or, given Redis, in Redis, so that several server processes count together
// (while Redis fails, each process counts on its own). Blocking with Redis: worker threads only.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "redis/redis_client.hpp"

namespace tavrel::auth {

struct SignInPolicy {
  std::size_t free_failures = 5;  // failures before the first delay
  std::chrono::seconds first_delay{30};
  std::chrono::seconds longest_delay{15 * 60};
  std::chrono::seconds forget_after{60 * 60};  // failures this old (the last one) are forgotten

  // How long to wait after the `failures`-th failure (0 while they are free).
  std::int64_t delay_ms(std::int64_t failures) const;
};

class SignInLimiter {
 public:
  explicit SignInLimiter(SignInPolicy policy = {}, std::shared_ptr<redis::RedisClient> shared = nullptr);

  // Milliseconds the address must wait before trying the account (by its normalised e-mail); 0: now.
  std::int64_t wait_ms(const std::string& email, const std::string& address, std::int64_t now_ms = wall_ms());
  void record_failure(const std::string& email, const std::string& address, std::int64_t now_ms = wall_ms());
  // A successful sign-in forgets the failures of that address on the account.
  void record_success(const std::string& email, const std::string& address);
  // Forgets the account's failures from every address: its owner proved who they are.
  void forgive(const std::string& email);

  static std::int64_t wall_ms();

 private:
  struct Failures {
    std::int64_t count = 0;
    std::int64_t last_ms = 0;
  };
  std::int64_t wait_after(const Failures& failures, std::int64_t now_ms) const;
  std::string shared_key(const std::string& email) const;
  // Runs a step in Redis; false (after a warning) when Redis failed or is not used.
  template <class Step>
  bool in_redis(Step&& step);

  SignInPolicy policy_;
  std::shared_ptr<redis::RedisClient> shared_;
  std::mutex mutex_;
  // account -> address -> failures
  std::unordered_map<std::string, std::unordered_map<std::string, Failures>> failures_;
  std::size_t tracked_ = 0;
};

}  // namespace tavrel::auth
