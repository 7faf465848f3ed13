#pragma once
// Where AI calls run: threads of their own, so that a model that answers slowly (or never) holds
// none of the worker threads that answer everything else. Each user may have only a few calls in
// flight; the threads are shared fairly among client addresses (one address runs at most `per_address`
// calls at once, and waiting calls of different addresses take free threads in turn), so that a few
// accounts from one place cannot fill every thread; a full pool refuses new calls instead of queueing
// without end. Every call can be
// cancelled (the client went away), and stopping the server cancels all of them.
//
//   auto cancel = std::make_shared<ai::Cancellation>();
//   switch (calls.start(user_id, address, cancel, [&] { calls.provider().reply(conversation, model); })) { ... }
//
// HTTP endpoints use api/common/ai_call.hpp, which answers 429/503 and defers the answer.
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "ai/cancellation.hpp"
#include "ai/reply_provider.hpp"
#include "core/fair_pool.hpp"

namespace tavrel::ai {

struct CallLimits {
  std::size_t threads = 16;
  std::size_t queue = 64;  // calls that may wait for a free thread
  int per_user = 2;        // calls one user may have queued or running
  std::size_t per_address = 8;          // calls one client address may have running at once
  std::size_t per_address_waiting = 16;  // and waiting

  static CallLimits from(const Config& config);
};

class AiCalls {
 public:
  enum class Admission { Started, UserBusy, AddressBusy, Full };

  AiCalls(std::shared_ptr<ReplyProvider> provider, CallLimits limits);
  ~AiCalls();
  AiCalls(const AiCalls&) = delete;
  AiCalls& operator=(const AiCalls&) = delete;

  ReplyProvider& provider() { return *provider_; }
  const CallLimits& limits() const { return limits_; }

  // Runs `work` on an AI thread under `cancellation` (every outgoing exchange it makes is cut off
  // when the cancellation fires). Refuses when the user already has `per_user` calls, the client address
  // (http::address_group) its share waiting, or the pool is full.
  Admission start(const std::string& user_id, const std::string& address, std::shared_ptr<Cancellation> cancellation,
                  std::function<void()> work);
  // Cancels every call in flight and waits for them to end; later calls are refused.
  void shutdown();

 private:
  void release(const std::string& user_id, const std::shared_ptr<Cancellation>& cancellation);

  std::shared_ptr<ReplyProvider> provider_;
  CallLimits limits_;
  std::mutex mutex_;
  bool stopping_ = false;
  std::unordered_map<std::string, int> in_flight_;
  std::vector<std::shared_ptr<Cancellation>> running_;
  http::FairPool pool_;
};

}  // namespace tavrel::ai
