#pragma once
// Events between page code and windows: listeners per window, emitted to every window or to one.
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include <boost/json/value.hpp>

namespace tavrel::shell {

class EventBus {
 public:
  // Hands {event, id, payload} to the listener's window.
  using Deliver = std::function<void(const std::string& window_label, const boost::json::value& message)>;

  explicit EventBus(Deliver deliver) : deliver_(std::move(deliver)) {}

  // Event names: letters, digits, "-", "/", ":" and "_"; anything else throws CommandError.
  std::uint64_t listen(const std::string& window_label, const std::string& event);
  void unlisten(std::uint64_t id);
  // Returns the number of listeners reached.
  std::size_t emit(const std::string& event, const boost::json::value& payload);
  std::size_t emit_to(const std::string& target_label, const std::string& event,
                      const boost::json::value& payload);

 private:
  struct Listener {
    std::string window_label;
    std::string event;
  };
  std::size_t deliver_matching(const std::string* target, const std::string& event,
                               const boost::json::value& payload);

  Deliver deliver_;
  std::mutex mutex_;
  std::map<std::uint64_t, Listener> listeners_;
  std::uint64_t next_id_ = 1;
};

void validate_event_name(std::string_view event);

}  // namespace tavrel::shell
