/*
 * Counts each user's connections per canvas in local_ and, given a Redis client, mirrors them as
 * one hash field per user and process. join and leave compare the two to tell a first arrival or a
 * last departure, and drop_nodes cleans up after other processes through the set of canvases that
 * join records for each process. mutex_ is held across the Redis commands, so these three run one
 * at a time within a process.
 */
#include "realtime/portal/canvas_presence.hpp"

#include <array>
#include <cstdint>

namespace tavrel::realtime::portal {

namespace json = boost::json;

namespace {

std::string canvas_key(const std::string& canvas_id) { return "tavrel:rt:canvas:" + canvas_id; }
std::string node_canvases_key(const std::string& node) { return "tavrel:rt:node-canvases:" + node; }

}  // namespace

std::string marker_colour(const std::string& user_id) {
  static constexpr std::array<const char*, 10> kColours = {"#ef4444", "#f97316", "#eab308", "#22c55e", "#14b8a6",
                                                           "#06b6d4", "#3b82f6", "#8b5cf6", "#d946ef", "#ec4899"};
  std::uint32_t hash = 2166136261u;  // FNV-1a
  // Unsigned arithmetic wraps modulo 2^32, as FNV-1a needs. An empty id keeps the start value, and
  // 2166136261 % 10 = 1 picks "#f97316".
  for (unsigned char c : user_id) hash = (hash ^ c) * 16777619u;
  return kColours[hash % kColours.size()];
}

std::map<std::string, std::pair<json::object, std::vector<std::string>>> CanvasPresence::shared_users(
    const std::string& canvas_id) {
  std::map<std::string, std::pair<json::object, std::vector<std::string>>> users;
  auto reply = redis_->command({"HGETALL", canvas_key(canvas_id)});
  if (!reply.is_array()) return users;
  const auto& items = reply.as_array();
  for (std::size_t i = 0; i + 1 < items.size(); i += 2) {
    if (!items[i].is_string() || !items[i + 1].is_string()) continue;
    std::string field(items[i].as_string());
    // Splits at the last bar, so a user id may contain bars itself: "a|b|n1" is user "a|b" held by
    // process "n1". This needs process ids without a bar.
    auto bar = field.rfind('|');
    if (bar == std::string::npos) continue;
    boost::system::error_code ec;
    auto user = json::parse(items[i + 1].as_string(), ec);
    if (ec || !user.is_object()) continue;
    auto& entry = users[field.substr(0, bar)];
    entry.first = std::move(user.as_object());
    entry.second.push_back(field.substr(bar + 1));
  }
  return users;
}

CanvasPresence::Joined CanvasPresence::join(const std::string& canvas_id, const std::string& user_id,
                                            const json::object& user) {
  Joined joined;
  std::lock_guard lock(mutex_);
  auto& here = local_[canvas_id];
  if (!redis_) {
    for (const auto& [id, present] : here) {
      if (id != user_id) joined.others.push_back(present.user);
    }
    auto& me = here[user_id];
    joined.first = me.connections == 0;
    me.user = user;
    ++me.connections;
    return joined;
  }
  // Read before the HSET below; afterwards the user's own field would always be found and `first`
  // would never be true.
  auto users = shared_users(canvas_id);
  for (const auto& [id, entry] : users) {
    if (id != user_id) joined.others.push_back(entry.first);
  }
  joined.first = !users.count(user_id);
  auto& me = here[user_id];
  me.user = user;
  ++me.connections;
  redis_->command({"HSET", canvas_key(canvas_id), user_id + "|" + node_, json::serialize(user)});
  redis_->command({"SADD", node_canvases_key(node_), canvas_id});
  return joined;
}

bool CanvasPresence::leave(const std::string& canvas_id, const std::string& user_id) {
  std::lock_guard lock(mutex_);
  auto canvas = local_.find(canvas_id);
  if (canvas == local_.end()) return false;
  auto me = canvas->second.find(user_id);
  if (me == canvas->second.end()) return false;
  // Going from 2 connections to 1 ends here, and the Redis field stays because this process still
  // holds the user.
  if (--me->second.connections > 0) return false;
  canvas->second.erase(me);
  if (canvas->second.empty()) local_.erase(canvas);
  if (!redis_) return true;
  redis_->command({"HDEL", canvas_key(canvas_id), user_id + "|" + node_});
  // The own field is already deleted, so a user still found here is held by another process.
  return !shared_users(canvas_id).count(user_id);
}

std::vector<std::pair<std::string, std::string>> CanvasPresence::drop_nodes(const std::vector<std::string>& nodes) {
  std::vector<std::pair<std::string, std::string>> gone;
  if (!redis_) return gone;
  std::lock_guard lock(mutex_);
  for (const auto& node : nodes) {
    auto canvases = redis_->command({"SMEMBERS", node_canvases_key(node)});
    if (canvases.is_array()) {
      for (const auto& item : canvases.as_array()) {
        if (!item.is_string()) continue;
        std::string canvas_id(item.as_string());
        for (const auto& [user_id, entry] : shared_users(canvas_id)) {
          bool held_by_node = false;
          for (const auto& holder : entry.second) held_by_node = held_by_node || holder == node;
          if (!held_by_node) continue;
          redis_->command({"HDEL", canvas_key(canvas_id), user_id + "|" + node});
          // With holders n1 and n2, dropping n1 reports nothing. If n2 is dropped in the same
          // call, the hash is read again, n2 is the sole holder, and the pair is reported once.
          if (entry.second.size() == 1) gone.emplace_back(canvas_id, user_id);
        }
      }
    }
    redis_->command({"DEL", node_canvases_key(node)});
  }
  return gone;
}

}  // namespace tavrel::realtime::portal
