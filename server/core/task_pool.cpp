#include "core/task_pool.hpp"

#include <boost/asio/post.hpp>

namespace tavrel::http {

TaskPool::TaskPool(std::size_t threads, std::size_t queue_limit)
    : threads_(threads), queue_limit_(queue_limit), pool_(threads) {}

TaskPool::~TaskPool() {
  join();
}

bool TaskPool::try_post(std::function<void()> task) {
  if (joined_) return false;
  // Reserve a place first, so that two racing posts cannot both take the last one.
  if (load_.fetch_add(1) >= capacity()) {
    load_.fetch_sub(1);
    return false;
  }
  boost::asio::post(pool_, [this, task = std::move(task)] {
    struct Release {
      std::atomic<std::size_t>& load;
      ~Release() { load.fetch_sub(1); }
    } release{load_};
    try {
      task();
    } catch (...) {
      // Tasks answer their own failures; one that throws must not end a pool thread.
    }
  });
  return true;
}

void TaskPool::join() {
  joined_ = true;
  pool_.join();
}

}  // namespace tavrel::http
