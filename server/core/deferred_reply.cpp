/*
 * Lets a request be answered later, either whole or as a stream, through a sink that does the
 * sending. Flags under one mutex decide which call wins: the first answer counts and later ones
 * are ignored. Each method settles the flags under the lock and calls the sink or callbacks after
 * releasing it, so these may call back into the reply.
 */
#include "core/deferred_reply.hpp"

#include "core/request_context.hpp"
#include "core/responses.hpp"

namespace tavrel::http {

DeferredReply::DeferredReply(std::shared_ptr<RequestContext> context, std::shared_ptr<ReplySink> sink)
    : context_(std::move(context)), sink_(std::move(sink)) {}

std::shared_ptr<DeferredReply> DeferredReply::open(std::shared_ptr<RequestContext> context,
                                                   std::shared_ptr<ReplySink> sink) {
  auto reply = std::make_shared<DeferredReply>(std::move(context), sink);
  // Held weakly: the reply owns the sink, so a strong reference kept in the sink's callback would
  // form a cycle and the destructor would never run.
  sink->watch_close([weak = std::weak_ptr<DeferredReply>(reply)] {
    if (auto self = weak.lock()) self->mark_gone();
  });
  return reply;
}

// Dropping the last reference still answers the client: with a 500 if nothing was sent, or by
// ending an open stream. Exceptions stop here because one leaving a destructor ends the process.
DeferredReply::~DeferredReply() {
  try {
    if (!answered_) {
      send(error_response(500, "Internal server error"));
    } else if (streaming_ && !ended_) {
      end();
    }
  } catch (...) {
  }
}

void DeferredReply::finish(Response& response) {
  context_->finish_reply(response);
}

void DeferredReply::send(Response response) {
  {
    std::lock_guard lock(mutex_);
    if (answered_) return;
    answered_ = true;
  }
  finish(response);
  sink_->send_whole(std::move(response));
}

void DeferredReply::start_stream(Response head) {
  {
    std::lock_guard lock(mutex_);
    if (answered_) return;
    answered_ = true;
    streaming_ = true;
  }
  // The body of a stream comes only from write(), so one set on the head is discarded.
  head.body().clear();
  finish(head);
  sink_->send_head(std::move(head));
}

bool DeferredReply::write(std::string_view piece) {
  {
    std::lock_guard lock(mutex_);
    if (!streaming_ || ended_ || gone_) return false;
  }
  // True means the piece was handed to the sink, not that the client received it.
  if (!piece.empty()) sink_->send_piece(std::string(piece));
  return true;
}

void DeferredReply::end() {
  {
    std::lock_guard lock(mutex_);
    if (!streaming_ || ended_) return;
    ended_ = true;
  }
  sink_->send_end();
}

void DeferredReply::break_off() {
  {
    std::lock_guard lock(mutex_);
    if (!streaming_ || ended_) return;
    // Shares the flag with end(), so whichever comes first decides how the stream closes and the
    // destructor adds nothing.
    ended_ = true;
  }
  sink_->send_break_off();
}

bool DeferredReply::answered() const {
  std::lock_guard lock(mutex_);
  return answered_;
}

bool DeferredReply::client_gone() const {
  std::lock_guard lock(mutex_);
  return gone_;
}

void DeferredReply::on_client_gone(std::function<void()> callback) {
  {
    std::lock_guard lock(mutex_);
    if (!gone_) {
      gone_callbacks_.push_back(std::move(callback));
      return;
    }
  }
  // The client had already left, so the callback runs at once on the caller's thread.
  callback();
}

void DeferredReply::mark_gone() {
  std::vector<std::function<void()>> callbacks;
  {
    std::lock_guard lock(mutex_);
    if (gone_) return;
    gone_ = true;
    // Taken in the same locked step that sets gone_, so a callback being registered is either in
    // this list or sees the flag, and is not lost.
    callbacks.swap(gone_callbacks_);
  }
  for (auto& c : callbacks) c();
}

}  // namespace tavrel::http
