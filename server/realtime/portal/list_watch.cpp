// Lists a connection follows on request: a page that shares one connection among its screens says which
// lists it shows ("watch") and which it no longer shows ("unwatch"), each with a `topic`. Both lists are
// open to every signed-in user, so following one grants nothing. A connection whose handshake carries
// `watchOnly` joins no list by itself; older clients keep joining by what their handshake names.
#include "realtime/portal/member.hpp"

namespace tavrel::realtime::portal {

namespace {

// The room of a list a client may follow; null for any other topic.
const char* watched_room(const socket::Message& message) {
  const auto* payload = payload_of(message);
  const auto topic = payload ? text_arg(*payload, "topic", 32) : std::nullopt;
  if (!topic) return nullptr;
  if (*topic == "study-rooms") return kStudyRoomListRoom;
  if (*topic == "peer-review") return kPeerReviewRoom;
  return nullptr;
}

}  // namespace

bool joins_lists_by_handshake(const socket::SocketPtr& socket) { return !socket->auth().contains("watchOnly"); }

void register_list_watch(const socket::SocketPtr& socket) {
  socket->on("watch", [](const socket::SocketPtr& socket, socket::Message message, const socket::Ack&) {
    const char* room = watched_room(message);
    if (!room) return drop(socket, "watch", "unknown topic");
    socket->join(room);
  });
  socket->on("unwatch", [](const socket::SocketPtr& socket, socket::Message message, const socket::Ack&) {
    const char* room = watched_room(message);
    if (!room) return drop(socket, "unwatch", "unknown topic");
    socket->leave(room);
  });
}

}  // namespace tavrel::realtime::portal
