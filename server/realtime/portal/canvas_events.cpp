// The shared canvas: "join-canvas" (under the access rule the canvas's stored elements follow), presence
// with marker colours, and "drawing-operation" and cursor moves relayed to everyone else on the canvas.
#include <cmath>
#include <optional>
#include <string_view>
#include <utility>

#include "domain/group_access.hpp"
#include "model/store.hpp"
#include "realtime/portal/canvas_presence.hpp"
#include "realtime/portal/member.hpp"

namespace tavrel::realtime::portal {

namespace json = boost::json;

namespace {

constexpr std::size_t kMaxCanvasIdLength = 128;
constexpr std::size_t kMaxOperationIdLength = 128;
constexpr std::size_t kMaxCanvasUserNameLength = 100;
constexpr double kMaxCursorCoordinate = 100000;

// What the worker's half of a join hands to the completion; joined keeps its default value when
// access was refused.
struct CanvasJoinOutcome {
  bool allowed = false;
  CanvasPresence::Joined joined;
  json::object user;
};

// Does nothing for a socket without a canvas, so a repeated leave, or a disconnect after a leave,
// is harmless. The member's state is cleared at once, while the presence update runs on the
// workers with copies of both ids.
void leave_canvas(Portal& portal, const socket::SocketPtr& socket) {
  auto& member = member_of(socket);
  if (!member.canvas) return;
  // Copied because the reset on the next line destroys the string, and the room and the posted
  // work still need it.
  const std::string canvas_id = *member.canvas;
  member.canvas.reset();
  // A join still being checked cleans up after itself when it finds the canvas changed.
  if (!std::exchange(member.canvas_joined, false)) return;
  socket->leave(canvas_room(canvas_id));
  boost::asio::post(portal.workers, [&portal, canvas_id, user_id = member.user_id] {
    try {
      // The room hears of the departure only when the presence registry returns true for this
      // leave.
      if (portal.canvases.leave(canvas_id, user_id)) {
        portal.nsp.emit_to(canvas_room(canvas_id), "user-left-canvas", json::array{user_id});
      }
    } catch (const std::exception& e) {
      logger().warn("Real-time canvas leave failed", {{"error", e.what()}});
    }
  });
}

// Builds the relayed operation afresh from checked fields, so other keys in the payload are not
// passed on. The userId is the member's own, whatever the client sent. The contents of the object
// itself go through unchecked.
std::optional<json::object> drawing_operation(const json::object& payload, const std::string& user_id) {
  auto id = text_arg(payload, "id", kMaxOperationIdLength);
  auto type = text_arg(payload, "type", 16);
  if (!id || !type || (*type != "add" && *type != "modify" && *type != "delete")) return std::nullopt;
  auto object = payload.find("object");
  const bool has_object = object != payload.end() && object->value().is_object();
  // Add and modify need an object; a delete may come without one and is then relayed with an empty
  // object.
  if (*type != "delete" && !has_object) return std::nullopt;
  // The server's clock in milliseconds since the epoch is the fallback; a numeric timestamp from
  // the client replaces it without a range check.
  double timestamp = static_cast<double>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                             std::chrono::system_clock::now().time_since_epoch())
                                             .count());
  if (auto t = payload.find("timestamp"); t != payload.end() && t->value().is_number()) {
    timestamp = t->value().to_number<double>();
  }
  json::object out{{"id", *id}, {"type", *type}, {"userId", user_id}, {"timestamp", timestamp}};
  out["object"] = has_object ? object->value() : json::value(json::object{});
  return out;
}

// A cursor coordinate in pixels over the surface's frame; a zoomed surface stays well inside the bound.
std::optional<double> cursor_coordinate(const json::object& payload, std::string_view name) {
  auto found = payload.find(name);
  if (found == payload.end() || !found->value().is_number()) return std::nullopt;
  const double value = found->value().to_number<double>();
  // NaN compares false with everything, so the bound alone would let it through. The limit is
  // inclusive on both sides: -100000 passes and 100000.5 does not.
  if (!std::isfinite(value) || std::abs(value) > kMaxCursorCoordinate) return std::nullopt;
  return value;
}

}  // namespace

// A socket is in one of three states here: no canvas, a canvas claimed while access is being
// checked, or a canvas with canvas_joined set. Joining moves through them in that order, and the
// relaying handlers accept only the last. A leave or a disconnect can come in any state.
void register_canvas_events(Portal& portal, const socket::SocketPtr& socket) {
  socket->on("join-canvas", [&portal](const socket::SocketPtr& socket, socket::Message message,
                                      const socket::Ack& ack) {
    const auto* payload = payload_of(message);
    auto canvas_id = payload ? text_arg(*payload, "canvasId", kMaxCanvasIdLength) : std::nullopt;
    if (!canvas_id) return drop(socket, "join-canvas", "bad canvasId");
    auto& member = member_of(socket);
    std::string name = member.name;
    // The name the client sends counts only when the member has none, so it cannot replace a known
    // one.
    if (name.empty() && payload) name = text_arg(*payload, "userName", kMaxCanvasUserNameLength).value_or("");
    json::object user{{"id", member.user_id},
                      {"name", name.empty() ? "User" : name},
                      {"cursor", json::object{{"x", 0}, {"y", 0}}},
                      {"color", marker_colour(member.user_id)}};
    // The claim is set before the check finishes, so this also catches a second request for a
    // canvas whose join is still under way.
    if (member.canvas == *canvas_id) return;  // already there
    // Must come before the new claim, since it resets member.canvas and would wipe it.
    leave_canvas(portal, socket);
    member.canvas = *canvas_id;  // claimed now, so operations and leaves in between find it
    // The first function does the access check and the presence update from copies alone; the
    // member's state is touched again only in the second, which must allow for changes made in
    // between.
    off_thread(
        portal, socket, "canvas join",
        [&portal, canvas_id = *canvas_id, user_id = member.user_id, user] {
          CanvasJoinOutcome outcome;
          outcome.allowed = domain::may_use_canvas(portal.store, canvas_id, user_id);
          // Presence is entered only after access is granted, so a refusal leaves nothing to undo.
          if (outcome.allowed) outcome.joined = portal.canvases.join(canvas_id, user_id, user);
          outcome.user = user;
          return outcome;
        },
        [&portal, socket, canvas_id = *canvas_id, ack](CanvasJoinOutcome outcome) {
          auto& member = member_of(socket);
          if (!outcome.allowed) {
            // By now the member may have claimed another canvas, and that newer claim must survive
            // this refusal.
            if (member.canvas == canvas_id) member.canvas.reset();
            drop(socket, "join-canvas", "not a member of the canvas's group");
            if (ack) ack({json::array{json::object{{"ok", false}, {"error", "Forbidden"}}}, {}});
            return;
          }
          // For example, the user asks for canvas A and then for B before A's check ends.
          // leave_canvas found canvas_joined false and left presence alone, so the entry made for
          // A is removed here.
          if (member.canvas != canvas_id) {
            // Left again while the join was being checked.
            boost::asio::post(portal.workers, [&portal, canvas_id, user_id = member.user_id] {
              try {
                if (portal.canvases.leave(canvas_id, user_id))
                  portal.nsp.emit_to(canvas_room(canvas_id), "user-left-canvas", json::array{user_id});
              } catch (const std::exception& e) {
                logger().warn("Real-time canvas leave failed", {{"error", e.what()}});
              }
            });
            return;
          }
          // From here on leave_canvas is the one to remove the presence entry and leave the room.
          member.canvas_joined = true;
          socket->join(canvas_room(canvas_id));
          // The newcomer gets one event for each user already present, the same event by which the
          // others then learn of the newcomer.
          for (auto& other : outcome.joined.others) socket->emit("user-joined-canvas", json::array{std::move(other)});
          portal.nsp.emit_to(canvas_room(canvas_id), "user-joined-canvas", json::array{outcome.user}, socket->id());
          if (ack) ack({json::array{json::object{{"ok", true}}}, {}});
        });
  });

  socket->on("leave-canvas", [&portal](const socket::SocketPtr& socket, socket::Message, const socket::Ack&) {
    leave_canvas(portal, socket);
  });

  socket->on("drawing-operation", [&portal](const socket::SocketPtr& socket, socket::Message message,
                                            const socket::Ack&) {
    auto& member = member_of(socket);
    // A claimed canvas is not enough: it is set before access is checked, so without the second
    // test a user could draw on a canvas that is about to be refused.
    if (!member.canvas || !member.canvas_joined) return drop(socket, "drawing-operation", "not on a canvas");
    const auto* payload = payload_of(message);
    auto operation = payload ? drawing_operation(*payload, member.user_id) : std::nullopt;
    if (!operation) return drop(socket, "drawing-operation", "malformed operation");
    portal.nsp.emit_to(canvas_room(*member.canvas), "drawing-operation", json::array{std::move(*operation)},
                       socket->id());
  });

  // The pointer over the surface, sent throttled by the canvas, moves this user's marker for the others.
  socket->on("cursor-move", [&portal](const socket::SocketPtr& socket, socket::Message message,
                                      const socket::Ack&) {
    auto& member = member_of(socket);
    if (!member.canvas || !member.canvas_joined) return drop(socket, "cursor-move", "not on a canvas");
    const auto* payload = payload_of(message);
    auto x = payload ? cursor_coordinate(*payload, "x") : std::nullopt;
    auto y = payload ? cursor_coordinate(*payload, "y") : std::nullopt;
    // Both coordinates must be good; a move with only one of them is dropped whole rather than
    // relayed in part.
    if (!x || !y) return drop(socket, "cursor-move", "malformed cursor");
    json::object update{{"userId", member.user_id}, {"cursor", json::object{{"x", *x}, {"y", *y}}}};
    portal.nsp.emit_to(canvas_room(*member.canvas), "cursor-update", json::array{std::move(update)}, socket->id());
  });

  // If a join is still being checked, this clears the claim, and the join's completion then takes
  // its own presence entry out.
  socket->on_disconnect([&portal, socket](const std::string&) { leave_canvas(portal, socket); });
}

}  // namespace tavrel::realtime::portal
