// Live study rooms on the channel: presence in the stored participant list, "room-updated" to every client
// showing the room list, "user-joined-room" / "user-left-room" and chat to the room.
#include "base/utf8.hpp"
#include "domain/study_rooms.hpp"
#include "model/store.hpp"
#include "model/time.hpp"
#include "realtime/engine/server.hpp"
#include "realtime/portal/canvas_presence.hpp"
#include "realtime/portal/member.hpp"

namespace tavrel::realtime::portal {

namespace json = boost::json;
using domain::study_rooms::JoinResult;
using domain::study_rooms::StudyRooms;
using domain::study_rooms::trimmed;

namespace {

constexpr std::size_t kMaxMessageCharacters = 1000;
constexpr std::size_t kMaxRoomUserNameLength = 100;

// Carries the store's answer from the worker to the reply. `room` is set only if the join
// succeeded and the room could be read afterwards, so the reply tests `room` and uses `result` for
// the wording.
struct RoomJoinOutcome {
  JoinResult result = JoinResult::NotFound;
  std::optional<json::object> room;
  json::object participant;
};

// Announces that a user left a room (after the store says so); safe from any thread.
void announce_leave(Portal& portal, const std::string& room_id, const std::string& user_id,
                    const std::optional<json::object>& room) {
  portal.nsp.emit_to(study_room_room(room_id), "user-left-room",
                     json::array{json::object{{"roomId", room_id}, {"userId", user_id}}});
  // Without a readable room there is nothing to show, so the room list gets no update.
  if (room) portal.nsp.emit_to(kStudyRoomListRoom, "room-updated", json::array{*room});
}

// Takes the user out of the room on a worker thread and tells the others.
void leave_in_background(Portal& portal, const std::string& room_id, const std::string& user_id) {
  // The ids are copied because the caller's strings may be gone when the task runs; the portal is
  // held by reference and must outlive the queued tasks. When leave() answers false nothing is
  // announced. Exceptions are caught here, since nobody waits for the task's result.
  boost::asio::post(portal.workers, [&portal, room_id, user_id] {
    try {
      StudyRooms rooms(portal.store);
      if (!rooms.leave(room_id, user_id)) return;
      announce_leave(portal, room_id, user_id, rooms.room(room_id));
    } catch (const std::exception& e) {
      logger().warn("Real-time study-room leave failed", {{"error", e.what()}});
    }
  });
}

}  // namespace

// Binds the room events and the disconnect hook to one socket. The user id comes from the socket's
// member and not from the payload, which supplies the room, the text and a fallback name. The
// handlers keep a reference to the portal, so it has to outlive them.
void register_study_room_events(Portal& portal, const socket::SocketPtr& socket) {
  // Only the presence of "userName" counts here; its value is not read.
  if (joins_lists_by_handshake(socket) && socket->auth().contains("userName")) socket->join(kStudyRoomListRoom);

  socket->on("join-study-room", [&portal](const socket::SocketPtr& socket, socket::Message message,
                                          const socket::Ack& ack) {
    const auto* payload = payload_of(message);
    auto room_id = payload ? text_arg(*payload, "roomId", domain::study_rooms::kMaxIdLength) : std::nullopt;
    // A room id implies a payload, which is why *payload can be read below without another test.
    if (!room_id) return drop(socket, "join-study-room", "bad roomId");
    const auto& member = member_of(socket);
    std::string name = member.name;
    // The payload's name is used only when the member has none.
    if (name.empty()) name = trimmed(text_arg(*payload, "userName", kMaxRoomUserNameLength, true).value_or(""));
    // The first function does the store work on copied values; the second receives its outcome and
    // does everything that touches the socket.
    off_thread(
        portal, socket, "study-room join",
        [&portal, room_id = *room_id, user_id = member.user_id, name] {
          RoomJoinOutcome outcome;
          StudyRooms rooms(portal.store);
          outcome.result = rooms.join(room_id, user_id, name, portal.node);
          // AlreadyIn counts as success, so a second tab of the same user also gets the room and
          // its events.
          if (outcome.result == JoinResult::Joined || outcome.result == JoinResult::AlreadyIn) {
            outcome.room = rooms.room(room_id);
            if (outcome.room) {
              for (const auto& p : outcome.room->at("participants").as_array()) {
                if (p.as_object().at("id") == json::value(user_id)) outcome.participant = p.as_object();
              }
            }
          }
          return outcome;
        },
        [&portal, socket, room_id = *room_id, ack](RoomJoinOutcome outcome) {
          // Also covers a room that disappeared between the join and the read; the client is then
          // told it was not found.
          if (!outcome.room) {
            drop(socket, "join-study-room", outcome.result == JoinResult::Full ? "room full" : "no such room");
            if (ack) {
              ack({json::array{json::object{
                       {"ok", false},
                       {"error", outcome.result == JoinResult::Full ? "Study room is full" : "Study room not found"}}},
                   {}});
            }
            return;
          }
          // Recorded only after the store accepted the join. send-room-message checks this set,
          // and the disconnect hook walks it to give up the seats.
          member_of(socket).study_rooms.insert(room_id);
          socket->join(study_room_room(room_id));
          // Not repeated for AlreadyIn, as the others have seen this user arrive. The joining
          // socket is left out and learns the room from its ack.
          if (outcome.result == JoinResult::Joined) {
            portal.nsp.emit_to(study_room_room(room_id), "user-joined-room",
                               json::array{json::object{{"roomId", room_id}, {"user", outcome.participant}}},
                               socket->id());
          }
          portal.nsp.emit_to(kStudyRoomListRoom, "room-updated", json::array{*outcome.room});
          if (ack) ack({json::array{json::object{{"ok", true}, {"room", *outcome.room}}}, {}});
        });
  });

  socket->on("leave-study-room", [&portal](const socket::SocketPtr& socket, socket::Message message,
                                           const socket::Ack&) {
    const auto* payload = payload_of(message);
    auto room_id = payload ? text_arg(*payload, "roomId", domain::study_rooms::kMaxIdLength) : std::nullopt;
    if (!room_id) return drop(socket, "leave-study-room", "bad roomId");
    auto& member = member_of(socket);
    // The socket's own membership ends at once, before the store is updated, so a message sent
    // right after this is refused and the socket no longer hears the room.
    member.study_rooms.erase(*room_id);
    socket->leave(study_room_room(*room_id));
    leave_in_background(portal, *room_id, member.user_id);
  });

  socket->on("send-room-message", [&portal](const socket::SocketPtr& socket, socket::Message message,
                                            const socket::Ack&) {
    const auto* payload = payload_of(message);
    auto room_id = payload ? text_arg(*payload, "roomId", domain::study_rooms::kMaxIdLength) : std::nullopt;
    // A UTF-8 character takes up to four bytes, so this first limit of 4000 leaves room for 1000
    // of the longest. The exact count follows after trimming.
    auto text = payload ? text_arg(*payload, "message", kMaxMessageCharacters * 4, true) : std::nullopt;
    if (!room_id || !text) return drop(socket, "send-room-message", "bad roomId or message");
    auto content = trimmed(*text);
    // 1000 characters pass and 1001 do not, however many bytes they take. Text of nothing but
    // trimmed characters counts as empty.
    if (content.empty() || utf8_length(content) > kMaxMessageCharacters) {
      return drop(socket, "send-room-message", "empty or too long");
    }
    const auto& member = member_of(socket);
    if (!member.study_rooms.count(*room_id)) return drop(socket, "send-room-message", "not in the room");
    std::string name = member.name;
    if (name.empty()) name = trimmed(text_arg(*payload, "userName", kMaxRoomUserNameLength, true).value_or(""));
    // The id, sender and time are set on the server, so a client cannot choose them; only the name
    // may come from the payload, with "User" as the last resort.
    json::object line{{"id", engine::random_id()},
                      {"userId", member.user_id},
                      {"userName", name.empty() ? "User" : name},
                      {"content", std::move(content)},
                      {"timestamp", model::format_iso8601(model::now())},
                      {"type", "text"}};
    // No socket is excepted, so the sender receives its own line too, with the id and time given
    // here.
    portal.nsp.emit_to(study_room_room(*room_id), "message-received",
                       json::array{json::object{{"roomId", *room_id}, {"message", std::move(line)}}});
  });

  // The hook holds the very socket that stores it. That cycle ends when closed() moves the hooks
  // out and lets them go after running them.
  socket->on_disconnect([&portal, socket](const std::string&) {
    const auto& member = member_of(socket);
    for (const auto& room_id : member.study_rooms) {
      // Another tab of the same user keeps the seat.
      if (user_elsewhere_in(portal.nsp, study_room_room(room_id), member.user_id, socket->id())) continue;
      leave_in_background(portal, room_id, member.user_id);
    }
  });
}

// Frees the seats and canvas places held through processes that are gone. Seats are found by the
// node name that join-study-room stored with them. The room is read again for each seat, so two
// users leaving one room cause two updates. The store work runs on the calling thread, and its
// exceptions reach the caller.
void announce_departures(Portal& portal, const std::vector<std::string>& dead_nodes) {
  StudyRooms rooms(portal.store);
  for (const auto& left : rooms.leave_nodes(dead_nodes)) {
    announce_leave(portal, left.roomId, left.userId, rooms.room(left.roomId));
  }
  // Canvas presence is kept apart from the store, in portal.canvases, so it needs its own pass.
  for (const auto& [canvas_id, user_id] : portal.canvases.drop_nodes(dead_nodes)) {
    portal.nsp.emit_to(canvas_room(canvas_id), "user-left-canvas", json::array{user_id});
  }
}

}  // namespace tavrel::realtime::portal
