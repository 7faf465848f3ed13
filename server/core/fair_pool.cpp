/*
 * Queues tasks in one lane per key and hands them to a fixed set of threads. try_post fills a lane
 * and lists its key in turns_; each thread loops in work, where next_task picks from turns_ under
 * mutex_. Tasks themselves run unlocked. Joining lets the threads empty the queue first.
 */
#include "core/fair_pool.hpp"

#include <algorithm>

#include <boost/asio/ip/address.hpp>

namespace tavrel::http {

FairPool::FairPool(FairLimits limits) : limits_(limits) {
  limits_.threads = std::max<std::size_t>(1, limits_.threads);
  // With zero here next_task would pass over every key, and join would wait forever on queued
  // tasks.
  limits_.per_key_running = std::max<std::size_t>(1, limits_.per_key_running);
  threads_.reserve(limits_.threads);
  for (std::size_t i = 0; i < limits_.threads; ++i) threads_.emplace_back([this] { work(); });
}

FairPool::~FairPool() { join(); }

FairPool::Admission FairPool::try_post(const std::string& key, std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_ || waiting_ >= limits_.queue) return Admission::Full;
    Lane& lane = lanes_[key];
    if (lane.waiting.size() >= limits_.per_key_waiting) {
      // With per_key_waiting 0, the lookup above has just made an empty lane; drop it.
      if (lane.waiting.empty() && lane.running == 0) lanes_.erase(key);
      return Admission::KeyBusy;
    }
    // A key stands in turns_ once, exactly while its lane has waiting tasks.
    if (lane.waiting.empty()) turns_.push_back(key);
    lane.waiting.push_back(std::move(task));
    ++waiting_;
  }
  wake_.notify_one();
  return Admission::Queued;
}

std::function<void()> FairPool::next_task(std::string& key) {
  for (auto it = turns_.begin(); it != turns_.end(); ++it) {
    Lane& lane = lanes_.at(*it);
    if (lane.running >= limits_.per_key_running) continue;
    key = std::move(*it);
    turns_.erase(it);
    auto task = std::move(lane.waiting.front());
    lane.waiting.pop_front();
    --waiting_;
    ++lane.running;
    if (!lane.waiting.empty()) turns_.push_back(key);  // its next task waits for the others' turns
    return task;
  }
  return {};
}

void FairPool::work() {
  std::unique_lock lock(mutex_);
  while (true) {
    std::string key;
    std::function<void()> task;
    // The predicate itself takes the task, so a wake-up that finds every waiting key at its
    // running cap sleeps on.
    wake_.wait(lock, [&] { return (task = next_task(key)) || (stopping_ && waiting_ == 0); });
    if (!task) return;
    lock.unlock();
    try {
      task();
    } catch (...) {
      // Tasks answer their own failures; one that throws must not end a pool thread.
    }
    // Destroys the captures while unlocked, since their destructors may call try_post, which locks
    // mutex_.
    task = nullptr;
    lock.lock();
    auto lane = lanes_.find(key);
    if (--lane->second.running == 0 && lane->second.waiting.empty()) lanes_.erase(lane);
    // The caller's next task, or one a busy caller held back, may start now.
    wake_.notify_all();
  }
}

void FairPool::join() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (auto& thread : threads_) {
    if (thread.joinable() && thread.get_id() != std::this_thread::get_id()) thread.join();
  }
}

std::string address_group(const std::string& address) {
  boost::system::error_code ec;
  const auto ip = boost::asio::ip::make_address(address, ec);
  if (ec || !ip.is_v6() || ip.to_v6().is_v4_mapped()) return address;
  auto bytes = ip.to_v6().to_bytes();
  // Clears the low 64 bits: 2001:db8:1:2:3:4:5:6 gives 2001:db8:1:2::/64.
  std::fill(bytes.begin() + 8, bytes.end(), 0);
  return boost::asio::ip::address_v6(bytes).to_string() + "/64";
}

}  // namespace tavrel::http
