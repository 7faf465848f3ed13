#pragma once
// Who has a real-time connection open right now. The channel counts connections in and out; screens
// that show an online state (mentors) ask here. Safe from any thread; with Redis, `is_online` blocks
// on it (worker threads only) while the counting never does.
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <boost/asio/any_io_executor.hpp>

#include "redis/redis_client.hpp"

namespace tavrel::domain {

// The Redis key that exists while the server process `node` lives (its real-time channel refreshes it),
// and the set of processes that share through Redis.
std::string process_alive_key(const std::string& node);
inline constexpr const char* kProcessesKey = "tavrel:rt:nodes";

class OnlineUsers {
 public:
  // The one of this process: its channel counts the connections it holds.
  static OnlineUsers& of_process();

  // Shares the users of this process (`node`) with the other processes using the same Redis: each
  // process keeps the set of its users there. The writes run in order on `writes`.
  void share(std::shared_ptr<redis::RedisClient> redis, std::string node, boost::asio::any_io_executor writes);
  // Writes this process's whole set again (Redis may have restarted empty), replacing it when a write
  // was lost while Redis was away; called each time the process's liveness is refreshed.
  void refresh_shared();
  // Forgets the sets of processes that died.
  static void forget_processes(redis::RedisClient& redis, const std::vector<std::string>& nodes);

  void arrived(const std::string& user_id);
  void left(const std::string& user_id);
  // Online here, or on a living process that shares through Redis (while Redis fails: here only).
  bool is_online(const std::string& user_id) const;

 private:
  void publish(const std::string& user_id, bool online);

  mutable std::mutex mutex_;
  std::map<std::string, int> connections_;
  std::shared_ptr<redis::RedisClient> redis_;
  std::string node_;
  boost::asio::any_io_executor writes_;
  std::atomic<bool> lost_write_{false};
};

}  // namespace tavrel::domain
