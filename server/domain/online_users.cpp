/*
 * Counts the open connections of each user in memory and mirrors the set of connected users to
 * Redis, one set per process. Only a user's first arrival and last departure are written, posted
 * while the mutex is held so that the writes queue in the order of the changes. A failed write
 * sets lost_write_, and the next refresh_shared then replaces the whole set instead of adding to
 * it. Until share is called nothing leaves the process and is_online answers from the local counts
 * alone.
 */
#include "domain/online_users.hpp"

#include <boost/asio/post.hpp>

#include "logging/logger.hpp"

namespace tavrel::domain {

namespace {

// The script below spells out this prefix and that of process_alive_key again, so a change to
// either must be made in both places.
std::string users_key(const std::string& node) { return "tavrel:rt:online:" + node; }

// True when a living process other than ARGV[2] holds the user ARGV[1]; one round trip.
constexpr const char* kOnlineElsewhereScript = R"lua(
for _, node in ipairs(redis.call('SMEMBERS', KEYS[1])) do
  if node ~= ARGV[2] and redis.call('EXISTS', 'tavrel:rt:node:' .. node) == 1
     and redis.call('SISMEMBER', 'tavrel:rt:online:' .. node, ARGV[1]) == 1 then
    return 1
  end
end
return 0
)lua";

}  // namespace

std::string process_alive_key(const std::string& node) { return "tavrel:rt:node:" + node; }

OnlineUsers& OnlineUsers::of_process() {
  static OnlineUsers users;
  return users;
}

// Users already connected are not written here; they reach Redis with the next refresh_shared.
void OnlineUsers::share(std::shared_ptr<redis::RedisClient> redis, std::string node,
                        boost::asio::any_io_executor writes) {
  std::lock_guard lock(mutex_);
  redis_ = std::move(redis);
  node_ = std::move(node);
  writes_ = std::move(writes);
  lost_write_ = false;
}

void OnlineUsers::arrived(const std::string& user_id) {
  std::lock_guard lock(mutex_);
  // A second connection takes the count from 1 to 2 and writes nothing.
  if (++connections_[user_id] == 1) publish(user_id, true);
}

void OnlineUsers::left(const std::string& user_id) {
  std::lock_guard lock(mutex_);
  auto it = connections_.find(user_id);
  // A departure without a matching arrival is ignored. Erasing at zero keeps the rule that a key
  // in the map means online, which is_online and refresh_shared rely on.
  if (it != connections_.end() && --it->second <= 0) {
    connections_.erase(it);
    publish(user_id, false);
  }
}

// Called with the mutex held, in the order of the changes: the executor runs the writes in that order.
void OnlineUsers::publish(const std::string& user_id, bool online) {
  if (!redis_) return;
  // The task holds its own copies of client and node but a bare this, so the object must outlive
  // the writes still queued.
  boost::asio::post(writes_, [this, redis = redis_, node = node_, user_id, online] {
    try {
      redis->command({online ? "SADD" : "SREM", users_key(node), user_id});
    } catch (const std::exception& e) {
      lost_write_ = true;
      logger().warn("Sharing a user's online state failed", {{"error", e.what()}});
    }
  });
}

// The whole set, as this process knows it now, queued behind the changes before it. Adding is enough
// unless a removal was lost.
void OnlineUsers::refresh_shared() {
  std::lock_guard lock(mutex_);
  if (!redis_) return;
  // Cleared before the task runs: if the replacement fails too, the task sets the flag again and
  // the next refresh retries.
  const bool replace = lost_write_.exchange(false);
  std::vector<std::string> command{"SADD", users_key(node_)};
  for (const auto& [user_id, count] : connections_) command.push_back(user_id);
  boost::asio::post(writes_, [this, redis = redis_, node = node_, replace, command = std::move(command)] {
    try {
      if (replace) redis->command({"DEL", users_key(node)});
      // Without users the command is just the name and the key, which Redis rejects as SADD
      // without members.
      if (command.size() > 2) redis->command(command);
    } catch (const std::exception& e) {
      lost_write_ = true;
      logger().warn("Sharing the online users again failed", {{"error", e.what()}});
    }
  });
}

void OnlineUsers::forget_processes(redis::RedisClient& redis, const std::vector<std::string>& nodes) {
  for (const auto& node : nodes) redis.command({"DEL", users_key(node)});
}

bool OnlineUsers::is_online(const std::string& user_id) const {
  std::shared_ptr<redis::RedisClient> redis;
  std::string node;
  {
    std::lock_guard lock(mutex_);
    if (connections_.count(user_id) > 0) return true;
    // Copied under the lock so that the round trip to Redis runs without it and does not hold up
    // arrivals and departures.
    redis = redis_;
    node = node_;
  }
  if (!redis) return false;
  try {
    return redis->eval(kOnlineElsewhereScript, {kProcessesKey}, {user_id, node}) == boost::json::value(1);
  } catch (const std::exception& e) {
    logger().warn("Reading the shared online state failed", {{"error", e.what()}});
    return false;
  }
}

}  // namespace tavrel::domain
