#include "core/fair_pool.hpp"
#include "core/task_pool.hpp"

#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <string>
#include <vector>

using namespace tavrel::http;

TEST(TaskPool, RefusesWorkBeyondThreadsAndQueueAndTakesMoreOnceFree) {
  TaskPool pool(1, 1);
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::promise<void> started;
  ASSERT_TRUE(pool.try_post([&] {
    started.set_value();
    released.wait();
  }));
  started.get_future().wait();
  std::promise<void> queued_ran;
  ASSERT_TRUE(pool.try_post([&] { queued_ran.set_value(); }));  // waits in the queue
  EXPECT_FALSE(pool.try_post([] {}));                           // one running, one waiting: full
  release.set_value();
  queued_ran.get_future().wait();
  // Both tasks done: there is room again (load drops as each task returns).
  std::promise<void> later;
  while (!pool.try_post([&] { later.set_value(); })) std::this_thread::yield();
  later.get_future().wait();
}

TEST(TaskPool, ATaskThatThrowsDoesNotEndThePool) {
  TaskPool pool(1, 4);
  ASSERT_TRUE(pool.try_post([] { throw std::runtime_error("boom"); }));
  std::promise<void> ran;
  ASSERT_TRUE(pool.try_post([&] { ran.set_value(); }));
  ran.get_future().wait();
  pool.join();
  EXPECT_FALSE(pool.try_post([] {}));
}

// Fair sharing: each caller's own cap and queue, and free threads taking waiting callers in turn.
TEST(FairPool, OneCallerNeverFillsTheThreadsAndWaitingCallersTakeTurns) {
  FairPool pool({/*threads=*/2, /*queue=*/8, /*per_key_running=*/1, /*per_key_waiting=*/2});
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::promise<void> a_started;
  std::mutex order_mutex;
  std::vector<std::string> order;
  auto note = [&](std::string what) {
    std::lock_guard lock(order_mutex);
    order.push_back(std::move(what));
  };
  ASSERT_EQ(pool.try_post("a", [&] {
    a_started.set_value();
    released.wait();
  }), FairPool::Admission::Queued);
  a_started.get_future().wait();
  // "a" has its one thread: its next tasks wait, beyond its queue it is refused on its own.
  ASSERT_EQ(pool.try_post("a", [&] { note("a2"); }), FairPool::Admission::Queued);
  ASSERT_EQ(pool.try_post("a", [&] { note("a3"); }), FairPool::Admission::Queued);
  EXPECT_EQ(pool.try_post("a", [] {}), FairPool::Admission::KeyBusy);
  // Another caller runs at once on the thread "a" may not take.
  std::promise<void> b_ran;
  ASSERT_EQ(pool.try_post("b", [&] { b_ran.set_value(); }), FairPool::Admission::Queued);
  b_ran.get_future().wait();
  release.set_value();
  pool.join();
  EXPECT_EQ(order, (std::vector<std::string>{"a2", "a3"}));
  EXPECT_EQ(pool.try_post("c", [] {}), FairPool::Admission::Full);
}

TEST(FairPool, CallersWithWorkWaitingAreServedInTurnAndTheWholeQueueIsBounded) {
  FairPool pool({/*threads=*/1, /*queue=*/4, /*per_key_running=*/1, /*per_key_waiting=*/4});
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::promise<void> started;
  std::vector<std::string> order;  // written by the one thread only
  ASSERT_EQ(pool.try_post("a", [&] {
    started.set_value();
    released.wait();
  }), FairPool::Admission::Queued);
  started.get_future().wait();
  for (const char* name : {"a2", "a3", "a4"}) ASSERT_EQ(pool.try_post("a", [&order, name] { order.push_back(name); }), FairPool::Admission::Queued);
  ASSERT_EQ(pool.try_post("b", [&order] { order.push_back("b1"); }), FairPool::Admission::Queued);
  EXPECT_EQ(pool.try_post("c", [] {}), FairPool::Admission::Full);  // four waiting in all
  release.set_value();
  pool.join();
  // "b" came after three of "a"'s tasks but waits for one of them only.
  EXPECT_EQ(order, (std::vector<std::string>{"a2", "b1", "a3", "a4"}));
}

TEST(FairPool, AddressesCountByIpv6Network) {
  EXPECT_EQ(address_group("203.0.113.7"), "203.0.113.7");
  EXPECT_EQ(address_group("2001:db8:1:2::7"), address_group("2001:db8:1:2:ffff::1"));
  EXPECT_NE(address_group("2001:db8:1:2::7"), address_group("2001:db8:1:3::7"));
  EXPECT_EQ(address_group("not an address"), "not an address");
}
