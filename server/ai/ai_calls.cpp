/*
 * Lets an AI call through two gates, a count per user kept here and then the pool's limits per
 * address and in total, and runs it on a pool thread. start() enters the call in in_flight_ and
 * running_, both guarded by mutex_, before posting it; release() takes it out again, after the
 * work or when the pool refuses. shutdown() cancels what running_ holds and then joins the pool.
 */
#include "ai/ai_calls.hpp"

#include <algorithm>

#include "ai/cloud_policy.hpp"

namespace tavrel::ai {

CallLimits CallLimits::from(const Config& config) {
  CallLimits limits;
  limits.threads = static_cast<std::size_t>(config.ai_threads);
  limits.queue = 4 * limits.threads;
  limits.per_user = config.ai_calls_per_user;
  limits.per_address = config.ai_calls_per_address > 0 ? static_cast<std::size_t>(config.ai_calls_per_address)
                                                       : std::max<std::size_t>(1, limits.threads / 2);
  // At least per_user, or one user's own allowance might not fit: 1 thread and per_user 2 give a
  // queue of 4, whose quarter is 1, so 2 is used.
  limits.per_address_waiting = std::max<std::size_t>(static_cast<std::size_t>(limits.per_user), limits.queue / 4);
  return limits;
}

AiCalls::AiCalls(std::shared_ptr<ReplyProvider> provider, CallLimits limits)
    : provider_(std::move(provider)),
      limits_(limits),
      pool_({limits.threads, limits.queue, limits.per_address, limits.per_address_waiting}) {}

AiCalls::~AiCalls() {
  shutdown();
}

AiCalls::Admission AiCalls::start(const std::string& user_id, const std::string& address,
                                  std::shared_ptr<Cancellation> cancellation, std::function<void()> work) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return Admission::Full;
    int& count = in_flight_[user_id];
    if (count >= limits_.per_user) return Admission::UserBusy;
    ++count;
    running_.push_back(cancellation);
  }
  const auto admission = pool_.try_post(http::address_group(address), [this, user_id, cancellation, work = std::move(work)] {
    {
      CancellationScope scope(cancellation);
      CallUserScope user(user_id);
      try {
        // A call cancelled while it waited in the queue skips its work but still reaches
        // release().
        if (!cancellation->cancelled()) work();
      } catch (...) {
        // The work answers its own failures; nothing may escape onto the pool's thread.
      }
    }
    release(user_id, cancellation);
  });
  if (admission != http::FairPool::Admission::Queued) {
    release(user_id, cancellation);
    return admission == http::FairPool::Admission::KeyBusy ? Admission::AddressBusy : Admission::Full;
  }
  return Admission::Started;
}

void AiCalls::release(const std::string& user_id, const std::shared_ptr<Cancellation>& cancellation) {
  std::lock_guard lock(mutex_);
  if (auto it = in_flight_.find(user_id); it != in_flight_.end() && --it->second <= 0) in_flight_.erase(it);
  auto at = std::find(running_.begin(), running_.end(), cancellation);
  if (at != running_.end()) running_.erase(at);
}

void AiCalls::shutdown() {
  std::vector<std::shared_ptr<Cancellation>> running;
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    stopping_ = true;
    // Copied so that mutex_ is free during the join: calls that are ending need it in release().
    running = running_;
  }
  for (auto& c : running) c->cancel();
  pool_.join();
}

}  // namespace tavrel::ai
