#pragma once
// What the portal keeps per connection: the signed-in user and the rooms the connection is in, and the
// helpers its event handlers share. Members are only touched on their socket's strand.
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/json.hpp>

#include "logging/logger.hpp"
#include "realtime/socket/server.hpp"

namespace tavrel::model {
class Store;
}

namespace tavrel::realtime::portal {

struct Member {
  std::string user_id;
  std::string session_id;  // the sign-in it was opened with; it closes when that session ends
  std::string name;
  std::string role;
  std::vector<std::string> groups;
  std::optional<std::string> canvas;
  bool canvas_joined = false;  // the access check passed and the socket is in the canvas's room
  std::set<std::string> study_rooms;
};

Member& member_of(const socket::SocketPtr& socket);

class CanvasPresence;

// What the handlers work with.
struct Portal {
  model::Store& store;
  boost::asio::thread_pool& workers;
  socket::Namespace& nsp;
  CanvasPresence& canvases;
  std::string node;  // this server process, for presence kept across processes
};

// Runs blocking `work` on the worker pool, then `then(result)` back on the socket's strand. A failure of
// either is logged and the event dropped.
template <class Work, class Then>
void off_thread(Portal& portal, const socket::SocketPtr& socket, const char* what, Work work, Then then) {
  boost::asio::post(portal.workers, [socket, what, work = std::move(work), then = std::move(then)]() mutable {
    try {
      auto result = work();
      socket->run([socket, what, result = std::move(result), then = std::move(then)]() mutable {
        if (!socket->connected()) return;
        try {
          then(std::move(result));
        } catch (const std::exception& e) {
          logger().warn(std::string("Real-time ") + what + " failed", {{"error", e.what()}});
        }
      });
    } catch (const std::exception& e) {
      logger().warn(std::string("Real-time ") + what + " failed", {{"error", e.what()}});
    }
  });
}

// A text field of an event payload: present, a string, and within `max_length` bytes (empty allowed when
// `allow_empty`); nullopt otherwise.
std::optional<std::string> text_arg(const boost::json::object& payload, std::string_view name, std::size_t max_length,
                                    bool allow_empty = false);
// The first argument as an object; nullopt when missing or of another type.
const boost::json::object* payload_of(const socket::Message& message);
// Logs a dropped payload at debug level.
void drop(const socket::SocketPtr& socket, std::string_view event, std::string_view why);

// True when another connection of the same user on this process is in `room`.
bool user_elsewhere_in(socket::Namespace& nsp, const std::string& room, const std::string& user_id,
                       const std::string& socket_id);

// Room names on the channel.
std::string group_room(const std::string& group_id);
std::string canvas_room(const std::string& canvas_id);
std::string study_room_room(const std::string& room_id);
inline constexpr const char* kStudyRoomListRoom = "study-room-list";
inline constexpr const char* kPeerReviewRoom = "peer-review";

// The stored groups the user belongs to (as a member or as its teacher). Blocking.
std::vector<std::string> groups_of(model::Store& store, const std::string& user_id);
// The users of a stored group as it is now: its members and its teacher. Blocking.
std::set<std::string> users_of_group(model::Store& store, const std::string& group_id);

void register_group_presence(Portal& portal, const socket::SocketPtr& socket);
void register_canvas_events(Portal& portal, const socket::SocketPtr& socket);
void register_peer_review_events(Portal& portal, const socket::SocketPtr& socket);
void register_study_room_events(Portal& portal, const socket::SocketPtr& socket);
// "watch" / "unwatch" of the study-room list and the peer-review list.
void register_list_watch(const socket::SocketPtr& socket);
// False for a connection that follows lists only by "watch" (its handshake carries `watchOnly`).
bool joins_lists_by_handshake(const socket::SocketPtr& socket);
// Announces participants that a dead server process held as gone (called on a worker thread).
void announce_departures(Portal& portal, const std::vector<std::string>& dead_nodes);

}  // namespace tavrel::realtime::portal
