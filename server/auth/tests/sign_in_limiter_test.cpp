#include "auth/sign_in_limiter.hpp"

#include <gtest/gtest.h>

using namespace tavrel::auth;

namespace {
constexpr std::int64_t kSecond = 1000;
constexpr std::int64_t kStart = 1'700'000'000'000;
}  // namespace

TEST(SignInLimiter, DelaysGrowPerAccountAndAddressAndNeverLockTheAccount) {
  SignInLimiter limiter;  // five free failures, then 30 s doubling up to 15 min
  std::int64_t now = kStart;
  for (int i = 0; i < 4; ++i) limiter.record_failure("ana@example.com", "203.0.113.7", now);
  EXPECT_EQ(limiter.wait_ms("ana@example.com", "203.0.113.7", now), 0);
  // Each failure beyond the free ones doubles the wait, which the caller learns exactly.
  const std::int64_t expected[] = {30, 60, 120, 240, 480, 900, 900};
  for (std::int64_t seconds : expected) {
    limiter.record_failure("ana@example.com", "203.0.113.7", now);
    EXPECT_EQ(limiter.wait_ms("ana@example.com", "203.0.113.7", now), seconds * kSecond);
    EXPECT_EQ(limiter.wait_ms("ana@example.com", "203.0.113.7", now + seconds * kSecond - 1), 1);
    now += seconds * kSecond;
    EXPECT_EQ(limiter.wait_ms("ana@example.com", "203.0.113.7", now), 0);
  }
  // The account itself is never locked: other addresses, and other accounts from this one, try at once.
  EXPECT_EQ(limiter.wait_ms("ana@example.com", "198.51.100.20", now), 0);
  EXPECT_EQ(limiter.wait_ms("bor@example.com", "203.0.113.7", now), 0);
  // An hour without failures forgets them.
  limiter.record_failure("ana@example.com", "203.0.113.7", now);
  now += 3600 * kSecond;
  limiter.record_failure("ana@example.com", "203.0.113.7", now);
  EXPECT_EQ(limiter.wait_ms("ana@example.com", "203.0.113.7", now), 0);
}

TEST(SignInLimiter, SuccessForgetsTheAddressAndForgivingTheAccountForgetsEveryAddress) {
  SignInLimiter limiter({/*free_failures=*/1, std::chrono::seconds(10), std::chrono::seconds(60), std::chrono::seconds(600)});
  for (const char* address : {"203.0.113.7", "198.51.100.20", "192.0.2.1"}) {
    limiter.record_failure("ana@example.com", address, kStart);
    ASSERT_EQ(limiter.wait_ms("ana@example.com", address, kStart), 10 * kSecond);
  }
  limiter.record_success("ana@example.com", "203.0.113.7");
  EXPECT_EQ(limiter.wait_ms("ana@example.com", "203.0.113.7", kStart), 0);
  EXPECT_EQ(limiter.wait_ms("ana@example.com", "198.51.100.20", kStart), 10 * kSecond);
  limiter.forgive("ana@example.com");
  EXPECT_EQ(limiter.wait_ms("ana@example.com", "198.51.100.20", kStart), 0);
  EXPECT_EQ(limiter.wait_ms("ana@example.com", "192.0.2.1", kStart), 0);
}
