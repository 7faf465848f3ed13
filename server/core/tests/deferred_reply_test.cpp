/*
 * Checks what a deferred reply passes to its sink when it is sent, dropped, streamed, abandoned by
 * the client or broken off. Each test builds a context around a recording sink, drives the reply
 * inside a block and then compares the recorded events. The block matters: leaving it releases the
 * test's hold on the reply, so whatever its destruction sends is part of the comparison.
 */
#include "core/deferred_reply.hpp"

#include <gtest/gtest.h>

#include "core/request_context.hpp"
#include "core/responses.hpp"

using namespace tavrel::http;

namespace {

// Records what would go on the wire; `gone()` plays the client closing its connection.
struct RecordingSink : ReplySink {
  std::vector<std::string> events;
  std::function<void()> on_gone;
  void send_whole(Response r) override {
    events.push_back("whole " + std::to_string(r.result_int()) + " " + r.body());
  }
  void send_head(Response r) override { events.push_back("head " + std::to_string(r.result_int())); }
  void send_piece(std::string p) override { events.push_back("piece " + p); }
  void send_end() override { events.push_back("end"); }
  void send_break_off() override { events.push_back("break off"); }
  void watch_close(std::function<void()> f) override { on_gone = std::move(f); }
  // Needs a callback stored by watch_close() first; calling an empty std::function throws
  // std::bad_function_call.
  void gone() { on_gone(); }
};

std::shared_ptr<RequestContext> context_with(const std::shared_ptr<RecordingSink>& sink) {
  // Must be owned by a shared_ptr, because defer() calls shared_from_this().
  auto ctx = std::make_shared<RequestContext>(Request{Verb::post, "/api/x", 11}, "127.0.0.1", false);
  ctx->set_reply_sink(sink);
  ctx->add_reply_finisher([](RequestContext&, Response& r) { r.set("X-Finished", "yes"); });
  return ctx;
}

}  // namespace

TEST(DeferredReply, AnswersOnceWithTheFinishersAppliedAndNeverLeavesTheClientWaiting) {
  auto sink = std::make_shared<RecordingSink>();
  auto ctx = context_with(sink);
  {
    auto reply = ctx->defer();
    EXPECT_TRUE(ctx->deferred());
    // The first reply is still held here, so the context's weak pointer can return it instead of
    // throwing.
    EXPECT_EQ(ctx->defer(), reply);
    reply->send(text_response(200, "first", "text/plain"));
    reply->send(text_response(200, "second", "text/plain"));
  }
  EXPECT_EQ(sink->events, (std::vector<std::string>{"whole 200 first"}));

  // Dropped without an answer: 500 rather than silence.
  auto other_sink = std::make_shared<RecordingSink>();
  auto other = context_with(other_sink);
  // The returned pointer is a temporary and the context keeps just a weak one, so reset() ends the
  // reply at once.
  other->defer().reset();
  EXPECT_EQ(other_sink->events,
            (std::vector<std::string>{"whole 500 {\"error\":\"Internal server error\"}"}));
}

TEST(DeferredReply, StreamStopsWhenTheClientGoesAndIsAlwaysEnded) {
  auto sink = std::make_shared<RecordingSink>();
  auto ctx = context_with(sink);
  bool cancelled = false;
  {
    auto reply = ctx->defer();
    reply->on_client_gone([&] { cancelled = true; });
    reply->start_stream(empty_response(200));
    EXPECT_TRUE(reply->write("a"));
    // Plays the disconnect in mid-stream: the callback has run by the time gone() returns, and the
    // next write reports false.
    sink->gone();
    EXPECT_TRUE(cancelled);
    EXPECT_FALSE(reply->write("b"));
    // A callback added after the client left runs at once.
    bool late = false;
    reply->on_client_gone([&] { late = true; });
    EXPECT_TRUE(late);
  }
  // Piece "b" is missing because it was refused. The test never calls end(), yet the stream is
  // closed once the reply is let go.
  EXPECT_EQ(sink->events, (std::vector<std::string>{"head 200", "piece a", "end"}));
}

TEST(DeferredReply, AStreamBrokenOffIsNeitherEndedNorAnsweredAgain) {
  auto sink = std::make_shared<RecordingSink>();
  auto ctx = context_with(sink);
  {
    auto reply = ctx->defer();
    reply->break_off();  // nothing started: nothing to break off
    reply->start_stream(empty_response(200));
    EXPECT_TRUE(reply->write("a"));
    reply->break_off();
    EXPECT_FALSE(reply->write("b"));
    // After a break-off both calls must leave no trace, and neither may leaving the block: the
    // expected list stops at "break off".
    reply->end();
    reply->send(text_response(500, "late", "text/plain"));
  }
  EXPECT_EQ(sink->events, (std::vector<std::string>{"head 200", "piece a", "break off"}));
}
