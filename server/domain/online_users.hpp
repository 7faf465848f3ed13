#pragma once
// Who has a real-time connection open to this server process right now. The channel counts connections
// in and out; screens that show an online state (mentors) ask here. Safe from any thread.
#include <map>
#include <mutex>
#include <string>

namespace tavrel::domain {

class OnlineUsers {
 public:
  // The one of this process: its channel counts the connections it holds. (Several server processes
  // sharing Redis each know only their own.)
  static OnlineUsers& of_process();

  void arrived(const std::string& user_id);
  void left(const std::string& user_id);
  bool is_online(const std::string& user_id) const;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, int> connections_;
};

}  // namespace tavrel::domain
