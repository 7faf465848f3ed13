#pragma once
// A token bucket: `burst` tokens at most, refilled at `rate` per second; each event takes one. Not
// thread-safe (one socket's strand uses it). A rate of 0 lets everything through.
#include <algorithm>
#include <chrono>

namespace tavrel::realtime::socket {

class TokenBucket {
 public:
  using Clock = std::chrono::steady_clock;

  TokenBucket(double rate, double burst, Clock::time_point now = Clock::now())
      : rate_(rate), burst_(std::max(1.0, burst)), tokens_(burst_), last_(now) {}

  bool take(Clock::time_point now = Clock::now()) {
    if (rate_ <= 0) return true;
    if (now > last_) {
      tokens_ = std::min(burst_, tokens_ + std::chrono::duration<double>(now - last_).count() * rate_);
      last_ = now;
    }
    if (tokens_ < 1) return false;
    tokens_ -= 1;
    return true;
  }

 private:
  double rate_;
  double burst_;
  double tokens_;
  Clock::time_point last_;
};

}  // namespace tavrel::realtime::socket
