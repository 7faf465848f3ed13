#pragma once
// An answer given later, from any thread: an endpoint that waits for something slow (an outgoing AI
// call, bcrypt) takes one with RequestContext::defer(), hands it to the work that waits, and frees
// its worker thread at once. The answer is sent whole with send(), or streamed in chunks with
// start_stream(), write() and end(). The request's context lives until the answer is complete.
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "core/http_types.hpp"

namespace tavrel::http {

class RequestContext;

// Where a deferred answer goes: the connection the request came in on. Calls may come from any thread.
class ReplySink {
 public:
  virtual ~ReplySink() = default;
  virtual void send_whole(Response response) = 0;
  // A chunked answer: the head (status and headers), then pieces, then the end.
  virtual void send_head(Response head) = 0;
  virtual void send_piece(std::string piece) = 0;
  virtual void send_end() = 0;
  // Ends a chunked answer without its last chunk (after the pieces sent so far): the client sees
  // the answer broken off, never a shortened one that looks complete.
  virtual void send_break_off() = 0;
  // Calls `on_gone` once when the client closes its side of the connection (or the write side fails).
  virtual void watch_close(std::function<void()> on_gone) = 0;
};

class DeferredReply : public std::enable_shared_from_this<DeferredReply> {
 public:
  // A deferred answer that watches for the client going away.
  static std::shared_ptr<DeferredReply> open(std::shared_ptr<RequestContext> context,
                                             std::shared_ptr<ReplySink> sink);
  DeferredReply(std::shared_ptr<RequestContext> context, std::shared_ptr<ReplySink> sink);
  // A reply dropped unanswered answers 500, and a stream left open is ended: the client never waits
  // for an answer that nobody will send.
  ~DeferredReply();

  // The request's context; its reply finishers run on the answer before it leaves.
  RequestContext& context() { return *context_; }

  // The whole answer; ignored once an answer was sent or a stream started.
  void send(Response response);
  // Starts a chunked answer with the head's status and headers (its body is dropped).
  void start_stream(Response head);
  // One piece of a started stream; false when the client has gone (stop producing then).
  bool write(std::string_view piece);
  // Ends a started stream; sends nothing when none was started.
  void end();
  // Ends a started stream unfinished, because what it was sending failed.
  void break_off();

  bool answered() const;
  bool client_gone() const;
  // `callback` runs once when the client goes away before the answer is complete (at once if it
  // already has); used to cancel the slow work.
  void on_client_gone(std::function<void()> callback);

 private:
  void mark_gone();
  void finish(Response& response);

  std::shared_ptr<RequestContext> context_;
  std::shared_ptr<ReplySink> sink_;
  mutable std::mutex mutex_;
  std::vector<std::function<void()>> gone_callbacks_;
  bool answered_ = false;
  bool streaming_ = false;
  bool ended_ = false;
  bool gone_ = false;
};

}  // namespace tavrel::http
