#include "domain/online_users.hpp"

namespace tavrel::domain {

OnlineUsers& OnlineUsers::of_process() {
  static OnlineUsers users;
  return users;
}

void OnlineUsers::arrived(const std::string& user_id) {
  std::lock_guard lock(mutex_);
  ++connections_[user_id];
}

void OnlineUsers::left(const std::string& user_id) {
  std::lock_guard lock(mutex_);
  auto it = connections_.find(user_id);
  if (it != connections_.end() && --it->second <= 0) connections_.erase(it);
}

bool OnlineUsers::is_online(const std::string& user_id) const {
  std::lock_guard lock(mutex_);
  return connections_.count(user_id) > 0;
}

}  // namespace tavrel::domain
