#pragma once
// A fixed set of threads shared fairly among callers (client addresses, users). Each caller (key) runs at
// most `per_key_running` tasks at once and may have `per_key_waiting` more waiting; a free thread takes
// the next waiting caller in turn, so a caller with a burst of work delays the others by at most one
// task per thread, and never fills the threads alone while others wait. The queue as a whole is bounded
// too: beyond it, work is refused at once.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace tavrel::http {

struct FairLimits {
  std::size_t threads = 2;
  std::size_t queue = 64;           // tasks that may wait, over all callers
  std::size_t per_key_running = 1;  // tasks one caller may have running at once
  std::size_t per_key_waiting = 4;  // tasks one caller may have waiting
};

class FairPool {
 public:
  enum class Admission { Queued, KeyBusy, Full };

  explicit FairPool(FairLimits limits);
  ~FairPool();
  FairPool(const FairPool&) = delete;
  FairPool& operator=(const FairPool&) = delete;

  // Queues the task for `key`; KeyBusy when the caller has its share waiting, Full when the pool has.
  Admission try_post(const std::string& key, std::function<void()> task);
  // Runs what waits, then stops the threads; later posts are refused (Full).
  void join();
  const FairLimits& limits() const { return limits_; }

 private:
  struct Lane {
    std::deque<std::function<void()>> waiting;
    std::size_t running = 0;
  };
  void work();
  // The next task in turn, its lane marked running; empty when none may start. Called locked.
  std::function<void()> next_task(std::string& key);

  FairLimits limits_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::unordered_map<std::string, Lane> lanes_;
  std::deque<std::string> turns_;  // callers with waiting tasks, in the order they get a thread
  std::size_t waiting_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

// The part of a client address that fairness counts by: an IPv4 address whole, an IPv6 address by its /64
// (one subscriber's network); anything else as it is.
std::string address_group(const std::string& address);

}  // namespace tavrel::http
