#pragma once
// Ends outgoing AI exchanges early, from any thread (the client went away, the server stops).
// A call runs under a CancellationScope on its thread; every fetch made there is cut off by cancel().
#include <functional>
#include <memory>
#include <mutex>

#include "ai/reply_provider.hpp"
#include "net/outgoing_http.hpp"

namespace tavrel::ai {

// The call was cancelled (its client went away, or the server stops): not a fault of anyone's.
class CallCancelled : public ReplyError {
 public:
  CallCancelled() : ReplyError("The AI call was cancelled") {}
};

class Cancellation : public net::StopSignal {
 public:
  // Stops the exchange in progress (if any) and every later one made under this cancellation.
  void cancel();
  bool cancelled() const;

  // Used by the outgoing client: `stop` ends the exchange now running (called under a lock, so it
  // must be quick). Returns false (and registers nothing) when the cancellation already happened.
  bool attach(std::function<void()> stop) override;
  void detach() override;
  bool stopped() const override { return cancelled(); }

 private:
  mutable std::mutex mutex_;
  bool cancelled_ = false;
  std::function<void()> stop_;
};

// The cancellation of the AI call running on this thread, or null.
Cancellation* current_cancellation();

class CancellationScope {
 public:
  explicit CancellationScope(std::shared_ptr<Cancellation> cancellation);
  ~CancellationScope();
  CancellationScope(const CancellationScope&) = delete;
  CancellationScope& operator=(const CancellationScope&) = delete;

 private:
  std::shared_ptr<Cancellation> cancellation_;
  Cancellation* previous_;
};

}  // namespace tavrel::ai
