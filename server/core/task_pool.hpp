#pragma once
// A fixed set of threads with a bounded queue. Work that would wait beyond the bound is refused at
// once (the caller answers 503), so a burst cannot pile up unbounded work behind busy threads.
#include <atomic>
#include <cstddef>
#include <functional>

#include <boost/asio/thread_pool.hpp>

namespace tavrel::http {

class TaskPool {
 public:
  // `threads` run tasks; at most `queue_limit` more wait for a free thread.
  TaskPool(std::size_t threads, std::size_t queue_limit);
  ~TaskPool();
  TaskPool(const TaskPool&) = delete;
  TaskPool& operator=(const TaskPool&) = delete;

  // Queues the task; false (and the task dropped) when the pool is full.
  bool try_post(std::function<void()> task);
  // Waits for every queued task to finish; later posts are refused.
  void join();

  // Tasks queued or running.
  std::size_t load() const { return load_.load(); }
  std::size_t capacity() const { return threads_ + queue_limit_; }
  // The threads themselves, for posts that bypass the bound.
  boost::asio::thread_pool& pool() { return pool_; }

 private:
  std::size_t threads_;
  std::size_t queue_limit_;
  std::atomic<std::size_t> load_{0};
  std::atomic<bool> joined_{false};
  boost::asio::thread_pool pool_;
};

}  // namespace tavrel::http
