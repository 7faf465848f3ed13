/*
 * Keeps a table of listeners, each tying a window label to an event name, and sends emitted
 * payloads to the windows whose listeners match. Both emit forms end in deliver_matching, which
 * copies the matches under the mutex and delivers them after releasing it. The same name check
 * guards listening and emitting, so both sides agree on what an event name is.
 */
#include "bridge/event_bus.hpp"

#include <vector>

#include <boost/json/object.hpp>

#include "bridge/command_registry.hpp"

namespace tavrel::shell {

void validate_event_name(std::string_view event) {
  const bool valid =
      !event.empty() && event.size() <= 256 && std::all_of(event.begin(), event.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
               c == '/' || c == ':' || c == '_';
      });
  if (!valid) {
    throw CommandError("invalid event name: use letters, digits, \"-\", \"/\", \":\" and \"_\"");
  }
}

std::uint64_t EventBus::listen(const std::string& window_label, const std::string& event) {
  validate_event_name(event);
  std::lock_guard lock(mutex_);
  // Ids start at 1 and only count up, so the id of a removed listener is not handed out again.
  const auto id = next_id_++;
  listeners_[id] = {window_label, event};
  return id;
}

void EventBus::unlisten(std::uint64_t id) {
  std::lock_guard lock(mutex_);
  listeners_.erase(id);
}

std::size_t EventBus::emit(const std::string& event, const boost::json::value& payload) {
  return deliver_matching(nullptr, event, payload);
}

std::size_t EventBus::emit_to(const std::string& target_label, const std::string& event,
                              const boost::json::value& payload) {
  return deliver_matching(&target_label, event, payload);
}

std::size_t EventBus::deliver_matching(const std::string* target, const std::string& event,
                                       const boost::json::value& payload) {
  validate_event_name(event);
  std::vector<std::pair<std::uint64_t, std::string>> reached;
  {
    std::lock_guard lock(mutex_);
    for (const auto& [id, listener] : listeners_) {
      // A null target means every window; otherwise the label must match too. The map is ordered
      // by id, so older listeners are reached first.
      if (listener.event == event && (!target || listener.window_label == *target)) {
        reached.emplace_back(id, listener.window_label);
      }
    }
  }
  // Delivered outside the lock: a listener's window may call back into the bus.
  for (const auto& [id, label] : reached) {
    deliver_(label, boost::json::object{{"event", event}, {"id", id}, {"payload", payload}});
  }
  return reached.size();
}

}  // namespace tavrel::shell
