#include "auth/sign_in_limiter.hpp"

#include "auth/crypto.hpp"
#include "logging/logger.hpp"

namespace tavrel::auth {

namespace {
// Beyond this many tracked accounts, entries without recent failures are dropped.
constexpr std::size_t kMaxTracked = 100000;

// Failures in Redis: one sorted set per account, scored by the time of each failure (ms since the epoch).
// Both scripts first forget failures older than the window (ARGV[1] = now, ARGV[2] = window).
constexpr const char* kCountScript = R"lua(
redis.call('ZREMRANGEBYSCORE', KEYS[1], '-inf', '(' .. (tonumber(ARGV[1]) - tonumber(ARGV[2])))
return redis.call('ZCARD', KEYS[1])
)lua";
// ARGV[3] = a member unique to this failure, ARGV[4] = how many failures are kept.
constexpr const char* kRecordScript = R"lua(
redis.call('ZREMRANGEBYSCORE', KEYS[1], '-inf', '(' .. (tonumber(ARGV[1]) - tonumber(ARGV[2])))
redis.call('ZADD', KEYS[1], ARGV[1], ARGV[3])
local extra = redis.call('ZCARD', KEYS[1]) - tonumber(ARGV[4])
if extra > 0 then redis.call('ZREMRANGEBYRANK', KEYS[1], 0, extra - 1) end
redis.call('PEXPIRE', KEYS[1], ARGV[2])
return 1
)lua";

std::int64_t wall_clock_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace

SignInLimiter::SignInLimiter(std::size_t max_failures, Clock::duration window,
                             std::shared_ptr<redis::RedisClient> shared)
    : max_failures_(max_failures), window_(window), shared_(std::move(shared)) {}

// The address is hashed: a submitted e-mail may be long and hold any bytes.
std::string SignInLimiter::shared_key(const std::string& email) const {
  return "tavrel:signin:failures:" + sha256_hex(email);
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

bool SignInLimiter::allowed(const std::string& email, Clock::time_point now) {
  const auto window_ms = std::chrono::duration_cast<std::chrono::milliseconds>(window_).count();
  bool allowed = true;
  const bool shared = in_redis([&](redis::RedisClient& redis) {
    auto count = redis.eval(kCountScript, {shared_key(email)},
                            {std::to_string(wall_clock_ms()), std::to_string(window_ms)});
    allowed = !count.is_int64() || count.as_int64() < static_cast<std::int64_t>(max_failures_);
  });
  return shared ? allowed : allowed_here(email, now);
}

void SignInLimiter::record_failure(const std::string& email, Clock::time_point now) {
  const auto window_ms = std::chrono::duration_cast<std::chrono::milliseconds>(window_).count();
  const bool shared = in_redis([&](redis::RedisClient& redis) {
    redis.eval(kRecordScript, {shared_key(email)},
               {std::to_string(wall_clock_ms()), std::to_string(window_ms), random_hex(8),
                std::to_string(max_failures_)});
  });
  if (!shared) record_failure_here(email, now);
}

void SignInLimiter::record_success(const std::string& email) {
  in_redis([&](redis::RedisClient& redis) { redis.command({"DEL", shared_key(email)}); });
  std::lock_guard lock(mutex_);
  failures_.erase(email);
}

void SignInLimiter::forget_old(std::deque<Clock::time_point>& failures, Clock::time_point now) const {
  while (!failures.empty() && now - failures.front() >= window_) failures.pop_front();
}

bool SignInLimiter::allowed_here(const std::string& email, Clock::time_point now) {
  std::lock_guard lock(mutex_);
  auto it = failures_.find(email);
  if (it == failures_.end()) return true;
  forget_old(it->second, now);
  if (it->second.empty()) {
    failures_.erase(it);
    return true;
  }
  return it->second.size() < max_failures_;
}

void SignInLimiter::record_failure_here(const std::string& email, Clock::time_point now) {
  std::lock_guard lock(mutex_);
  if (failures_.size() >= kMaxTracked) {
    for (auto it = failures_.begin(); it != failures_.end();) {
      forget_old(it->second, now);
      it = it->second.empty() ? failures_.erase(it) : std::next(it);
    }
  }
  auto& failures = failures_[email];
  forget_old(failures, now);
  failures.push_back(now);
  if (failures.size() > max_failures_) failures.pop_front();
}

}  // namespace tavrel::auth
