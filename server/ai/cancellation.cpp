/*
 * Carries a stop request from any thread to the exchange an AI call is making. A scope puts the
 * call's cancellation or user in a thread-local variable, where code deeper in the call finds it,
 * and puts the previous value back when it ends, so scopes can nest.
 */
#include "ai/cancellation.hpp"

#include <utility>

#include "ai/cloud_policy.hpp"

namespace tavrel::ai {

namespace {
thread_local Cancellation* tls_current = nullptr;
thread_local std::string tls_user;
}  // namespace

const std::string& current_call_user() {
  return tls_user;
}

CallUserScope::CallUserScope(std::string user_id) : previous_(std::exchange(tls_user, std::move(user_id))) {}

CallUserScope::~CallUserScope() {
  tls_user = std::move(previous_);
}

void Cancellation::cancel() {
  // Under the lock: once detach() returns, the exchange's context may be gone.
  std::lock_guard lock(mutex_);
  cancelled_ = true;
  if (stop_) stop_();
}

bool Cancellation::cancelled() const {
  std::lock_guard lock(mutex_);
  return cancelled_;
}

bool Cancellation::attach(std::function<void()> stop) {
  std::lock_guard lock(mutex_);
  // Checked under the lock cancel() holds, so a cancellation just before attach() is seen here and
  // one just after finds stop_ set.
  if (cancelled_) return false;
  stop_ = std::move(stop);
  return true;
}

void Cancellation::detach() {
  std::lock_guard lock(mutex_);
  stop_ = nullptr;
}

Cancellation* current_cancellation() {
  return tls_current;
}

CancellationScope::CancellationScope(std::shared_ptr<Cancellation> cancellation)
    : cancellation_(std::move(cancellation)), previous_(tls_current) {
  tls_current = cancellation_.get();
}

CancellationScope::~CancellationScope() {
  tls_current = previous_;
}

}  // namespace tavrel::ai
