#include "ai/ai_calls.hpp"

#include <gtest/gtest.h>

#include <future>

using namespace tavrel;

namespace {

class NoReplies : public ai::ReplyProvider {
 public:
  std::string reply(const ai::Conversation&, const std::string&) override { return ""; }
  std::string reply_stream(const ai::Conversation&, const std::string&, const ai::PieceHandler&) override {
    return "";
  }
};

}  // namespace

// Accounts from one address share that address's part of the threads: another user elsewhere is
// served at once, and the address is refused on its own when its queue is full.
TEST(AiCalls, OneAddressCannotFillEveryThreadWhateverItsAccounts) {
  ai::CallLimits limits;
  limits.threads = 2;
  limits.queue = 8;
  limits.per_user = 2;
  limits.per_address = 1;
  limits.per_address_waiting = 2;
  ai::AiCalls calls(std::make_shared<NoReplies>(), limits);
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::promise<void> first_started;
  auto call = [&](const std::string& user, const std::string& address, std::function<void()> work) {
    return calls.start(user, address, std::make_shared<ai::Cancellation>(), std::move(work));
  };
  ASSERT_EQ(call("u1", "203.0.113.7", [&] {
    first_started.set_value();
    released.wait();
  }), ai::AiCalls::Admission::Started);
  first_started.get_future().wait();
  // More accounts from the same address wait behind it...
  ASSERT_EQ(call("u2", "203.0.113.7", [] {}), ai::AiCalls::Admission::Started);
  ASSERT_EQ(call("u3", "203.0.113.7", [] {}), ai::AiCalls::Admission::Started);
  EXPECT_EQ(call("u4", "203.0.113.7", [] {}), ai::AiCalls::Admission::AddressBusy);
  // ...while a user elsewhere gets the other thread at once.
  std::promise<void> elsewhere_ran;
  ASSERT_EQ(call("u5", "198.51.100.20", [&] { elsewhere_ran.set_value(); }), ai::AiCalls::Admission::Started);
  elsewhere_ran.get_future().wait();
  // The per-user cap still holds beside it.
  ASSERT_EQ(call("u1", "198.51.100.21", [&] { released.wait(); }), ai::AiCalls::Admission::Started);
  EXPECT_EQ(call("u1", "198.51.100.22", [] {}), ai::AiCalls::Admission::UserBusy);
  release.set_value();
  calls.shutdown();
}
