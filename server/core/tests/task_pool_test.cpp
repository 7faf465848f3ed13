#include "core/task_pool.hpp"

#include <gtest/gtest.h>

#include <future>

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
