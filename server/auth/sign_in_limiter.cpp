/*
 * Turns the number and time of failed sign-ins for one account and client address into a waiting
 * time. Reading and recording try Redis first through in_redis; when it answers false, they use
 * the map in this process. Clearing works on both places, since failures counted here during an
 * outage would otherwise still weigh in the next one. The map and tracked_, its number of pairs,
 * change together under mutex_.
 */
#include "auth/sign_in_limiter.hpp"

#include <algorithm>
#include <charconv>

#include "auth/crypto.hpp"
#include "logging/logger.hpp"

namespace tavrel::auth {

namespace {
// Beyond this many tracked account and address pairs, forgotten ones are dropped, then the rest.
constexpr std::size_t kMaxTrackedPairs = 100000;

// In Redis: one hash per account, a field per address holding "failures:last failure (ms)".
// ARGV[1] = address, ARGV[2] = now, ARGV[3] = after how long failures are forgotten (ms).
constexpr const char* kRecordScript = R"lua(
local value = redis.call('HGET', KEYS[1], ARGV[1])
local count = 0
if value then
  local c, at = string.match(value, '^(%d+):(%d+)$')
  if c and tonumber(ARGV[2]) - tonumber(at) < tonumber(ARGV[3]) then count = tonumber(c) end
end
count = count + 1
redis.call('HSET', KEYS[1], ARGV[1], count .. ':' .. ARGV[2])
redis.call('PEXPIRE', KEYS[1], ARGV[3])
return count
)lua";

std::int64_t to_ms(std::chrono::seconds s) { return std::chrono::duration_cast<std::chrono::milliseconds>(s).count(); }

// Succeeds only when the number fills the whole text, so an empty string or "12x" is refused;
// from_chars alone would accept the leading 12.
bool parse_whole(std::string_view text, std::int64_t& out) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc{} && end == text.data() + text.size();
}

}  // namespace

std::int64_t SignInPolicy::delay_ms(std::int64_t failures) const {
  if (failures < static_cast<std::int64_t>(free_failures)) return 0;
  // With the default policy the 5th failure waits 30 s, the 6th 60 s and the 9th 480 s; the 10th
  // would come to 960 s and is cut to 900 s. Stopping at 30 doublings keeps the shift narrower
  // than the 64-bit value, however many failures there are.
  const std::int64_t doublings = std::min<std::int64_t>(failures - static_cast<std::int64_t>(free_failures), 30);
  return std::min(to_ms(first_delay) << doublings, to_ms(longest_delay));
}

SignInLimiter::SignInLimiter(SignInPolicy policy, std::shared_ptr<redis::RedisClient> shared)
    : policy_(policy), shared_(std::move(shared)) {}

std::int64_t SignInLimiter::wall_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// The address is hashed: a submitted e-mail may be long and hold any bytes.
std::string SignInLimiter::shared_key(const std::string& email) const {
  return "tavrel:signin:throttle:" + sha256_hex(email);
}

template <class Step>
bool SignInLimiter::in_redis(Step&& step) {
  if (!shared_) return false;
  try {
    step(*shared_);
    return true;
  } catch (const std::exception& e) {
    logger().warn("Shared sign-in failure count unavailable; counting in this process", {{"error", e.what()}});
    return false;
  }
}

// Checks the age itself, because the Redis expiry covers the account's whole hash and a failure
// from any address renews it, so an old field can outlive forget_after. With the default policy,
// six failures, the last one 20 s ago, leave 60 s - 20 s = 40 s.
std::int64_t SignInLimiter::wait_after(const Failures& failures, std::int64_t now_ms) const {
  if (failures.count == 0 || now_ms - failures.last_ms >= to_ms(policy_.forget_after)) return 0;
  return std::max<std::int64_t>(0, failures.last_ms + policy_.delay_ms(failures.count) - now_ms);
}

std::int64_t SignInLimiter::wait_ms(const std::string& email, const std::string& address, std::int64_t now_ms) {
  Failures found;
  const bool shared = in_redis([&](redis::RedisClient& redis) {
    auto value = redis.command({"HGET", shared_key(email), address});
    if (!value.is_string()) return;
    const std::string_view text = value.as_string();
    const auto colon = text.find(':');
    if (colon == std::string_view::npos || !parse_whole(text.substr(0, colon), found.count) ||
        !parse_whole(text.substr(colon + 1), found.last_ms)) {
      // The count may already be filled in when the time fails to parse, so both are reset and the
      // entry means no wait.
      found = {};
    }
  });
  if (!shared) {
    std::lock_guard lock(mutex_);
    auto account = failures_.find(email);
    if (account == failures_.end()) return 0;
    auto at = account->second.find(address);
    if (at == account->second.end()) return 0;
    found = at->second;
  }
  return wait_after(found, now_ms);
}

void SignInLimiter::record_failure(const std::string& email, const std::string& address, std::int64_t now_ms) {
  const bool shared = in_redis([&](redis::RedisClient& redis) {
    // The script reads, raises and writes the count as one step in Redis, so two processes
    // recording at once cannot both store the same number.
    redis.eval(kRecordScript, {shared_key(email)},
               {address, std::to_string(now_ms), std::to_string(to_ms(policy_.forget_after))});
  });
  if (shared) return;
  std::lock_guard lock(mutex_);
  if (tracked_ >= kMaxTrackedPairs) {
    // Forgotten failures first; if that frees nothing, start over rather than grow without bound.
    tracked_ = 0;
    for (auto account = failures_.begin(); account != failures_.end();) {
      std::erase_if(account->second,
                    [&](const auto& entry) { return now_ms - entry.second.last_ms >= to_ms(policy_.forget_after); });
      tracked_ += account->second.size();
      account = account->second.empty() ? failures_.erase(account) : std::next(account);
    }
    if (tracked_ >= kMaxTrackedPairs) {
      failures_.clear();
      tracked_ = 0;
    }
  }
  auto [at, added] = failures_[email].try_emplace(address);
  if (added) ++tracked_;
  Failures& failures = at->second;
  if (now_ms - failures.last_ms >= to_ms(policy_.forget_after)) failures.count = 0;
  ++failures.count;
  failures.last_ms = now_ms;
}

void SignInLimiter::record_success(const std::string& email, const std::string& address) {
  in_redis([&](redis::RedisClient& redis) { redis.command({"HDEL", shared_key(email), address}); });
  std::lock_guard lock(mutex_);
  auto account = failures_.find(email);
  if (account == failures_.end()) return;
  // erase returns 0 or 1 here, so tracked_ drops only when the pair was present.
  tracked_ -= account->second.erase(address);
  if (account->second.empty()) failures_.erase(account);
}

void SignInLimiter::forgive(const std::string& email) {
  // One DEL is enough because the account's addresses are all fields of the same hash.
  in_redis([&](redis::RedisClient& redis) { redis.command({"DEL", shared_key(email)}); });
  std::lock_guard lock(mutex_);
  auto account = failures_.find(email);
  if (account == failures_.end()) return;
  tracked_ -= account->second.size();
  failures_.erase(account);
}

}  // namespace tavrel::auth
