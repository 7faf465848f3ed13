/*
 * Gives the portal's event handlers access to a socket's Member, checked reading of event
 * payloads, and shared room names.
 */
#include "realtime/portal/member.hpp"

namespace tavrel::realtime::portal {

Member& member_of(const socket::SocketPtr& socket) {
  // The pointer form of any_cast yields null on a type mismatch instead of throwing, so a socket
  // that never passed the sign-in check ends in the logic_error below.
  auto* held = std::any_cast<std::shared_ptr<Member>>(&socket->data());
  if (!held || !*held) throw std::logic_error("real-time socket without a member");
  return **held;
}

std::optional<std::string> text_arg(const boost::json::object& payload, std::string_view name, std::size_t max_length,
                                    bool allow_empty) {
  auto it = payload.find(name);
  if (it == payload.end() || !it->value().is_string()) return std::nullopt;
  const auto& text = it->value().as_string();
  // size() counts bytes, not characters: a limit of 32 holds 16 two-byte UTF-8 letters.
  if (text.size() > max_length || (!allow_empty && text.empty())) return std::nullopt;
  return std::string(text);
}

const boost::json::object* payload_of(const socket::Message& message) {
  if (message.args.empty() || !message.args.front().is_object()) return nullptr;
  return &message.args.front().as_object();
}

void drop(const socket::SocketPtr& socket, std::string_view event, std::string_view why) {
  logger().debug("Real-time event dropped", {{"event", event}, {"reason", why}, {"socket", socket->id()}});
}

bool user_elsewhere_in(socket::Namespace& nsp, const std::string& room, const std::string& user_id,
                       const std::string& socket_id) {
  for (const auto& other : nsp.sockets_in(room)) {
    // The asking socket is skipped by id, so the answer is the same whether it has already joined
    // the room or not. Callers use this to spot a user's first or last connection.
    if (other->id() != socket_id && member_of(other).user_id == user_id) return true;
  }
  return false;
}

std::string group_room(const std::string& group_id) { return "group:" + group_id; }
std::string canvas_room(const std::string& canvas_id) { return "canvas:" + canvas_id; }
std::string study_room_room(const std::string& room_id) { return "study-room:" + room_id; }

}  // namespace tavrel::realtime::portal
