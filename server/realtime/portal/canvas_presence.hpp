#pragma once
// Who is on each canvas. Kept in this process, and also in Redis when several processes share it (one hash
// per canvas, one field per user and process), so every process lists the same users. Blocking when
// Redis is used: worker threads only.
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <boost/json.hpp>

#include "redis/redis_client.hpp"

namespace tavrel::realtime::portal {

class CanvasPresence {
 public:
  CanvasPresence(std::string node, std::shared_ptr<redis::RedisClient> redis)
      : node_(std::move(node)), redis_(std::move(redis)) {}

  struct Joined {
    std::vector<boost::json::object> others;  // users already there, the joiner left out
    bool first = false;                       // the user was not on the canvas before
  };
  Joined join(const std::string& canvas_id, const std::string& user_id, const boost::json::object& user);
  // True when the user's last connection left the canvas (on every process).
  bool leave(const std::string& canvas_id, const std::string& user_id);
  // Removes what dead processes held; returns (canvas, user) pairs no longer present anywhere.
  std::vector<std::pair<std::string, std::string>> drop_nodes(const std::vector<std::string>& nodes);

 private:
  // The users on a canvas as stored in Redis: user id -> user, and the processes holding each.
  std::map<std::string, std::pair<boost::json::object, std::vector<std::string>>> shared_users(
      const std::string& canvas_id);

  std::string node_;
  std::shared_ptr<redis::RedisClient> redis_;
  std::mutex mutex_;
  struct Present {
    boost::json::object user;
    int connections = 0;
  };
  std::map<std::string, std::map<std::string, Present>> local_;
};

// A stable marker colour for a user.
std::string marker_colour(const std::string& user_id);

}  // namespace tavrel::realtime::portal
