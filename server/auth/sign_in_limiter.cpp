#include "auth/sign_in_limiter.hpp"

namespace tavrel::auth {

namespace {
// Beyond this many tracked accounts, entries without recent failures are dropped.
constexpr std::size_t kMaxTracked = 100000;
}  // namespace

SignInLimiter::SignInLimiter(std::size_t max_failures, Clock::duration window)
    : max_failures_(max_failures), window_(window) {}

void SignInLimiter::forget_old(std::deque<Clock::time_point>& failures, Clock::time_point now) const {
  while (!failures.empty() && now - failures.front() >= window_) failures.pop_front();
}

bool SignInLimiter::allowed(const std::string& email, Clock::time_point now) {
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

void SignInLimiter::record_failure(const std::string& email, Clock::time_point now) {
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

void SignInLimiter::record_success(const std::string& email) {
  std::lock_guard lock(mutex_);
  failures_.erase(email);
}

}  // namespace tavrel::auth
