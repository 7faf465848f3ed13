/*
 * Checks requests for new rooms, keeps the rooms' seats in the store and renders both as JSON. A
 * seat is one participant row: with a node set it is held by a connection and stays until it is
 * removed explicitly, while without one it lapses when it has not been seen for
 * kUnheldSeatLifetime. No timer clears lapsed seats here; list, room and join remove them before
 * they read or count participants. join does its check and insert under a lock on the room, so the
 * seat limit holds between concurrent joins.
 */
#include "domain/study_rooms.hpp"

#include <algorithm>
#include <map>
#include <set>

#include "model/relations.hpp"

namespace tavrel::domain::study_rooms {

namespace json = boost::json;
using model::StudyRoom;
using model::StudyRoomParticipant;

std::string trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return std::string(text.substr(first, last - first + 1));
}

namespace {

// Reads an optional text field; records a problem when it is there but not a text or too long.
std::optional<std::string> text_field(const json::object& body, std::string_view name, std::size_t max,
                                      json::array& problems) {
  auto it = body.find(name);
  // An explicit null counts as a field left out.
  if (it == body.end() || it->value().is_null()) return std::nullopt;
  if (!it->value().is_string()) {
    problems.push_back(json::object{{"field", name}, {"message", "must be a text"}});
    return std::nullopt;
  }
  auto value = trimmed(it->value().as_string());
  // The length is measured in bytes, after trimming, so surrounding blanks do not count.
  if (value.size() > max) {
    problems.push_back(json::object{{"field", name}, {"message", "is too long (at most " + std::to_string(max) + ")"}});
    return std::nullopt;
  }
  return value;
}

}  // namespace

// Returns the room, or every problem found in the fields at once, so that a form can show them
// together. Only a body that is not an object ends the check early.
std::variant<NewRoom, json::array> parse_new_room(const json::value& body) {
  json::array problems;
  if (!body.is_object()) {
    problems.push_back(json::object{{"field", "body"}, {"message", "must be a JSON object"}});
    return problems;
  }
  const auto& object = body.as_object();
  NewRoom room;
  auto name = text_field(object, "name", kMaxNameLength, problems);
  // Only the name has been read so far, so a non-empty problem list means it was already reported
  // as no text or too long, and "is required" is not added on top.
  if (name && !name->empty()) {
    room.name = *name;
  } else if (problems.empty()) {
    problems.push_back(json::object{{"field", "name"}, {"message", "is required"}});
  }
  // A rejected field also falls back to an empty text here, but its problem keeps the room from
  // being returned.
  room.description = text_field(object, "description", kMaxDescriptionLength, problems).value_or("");
  room.subject = text_field(object, "subject", kMaxSubjectLength, problems).value_or("");
  if (auto it = object.find("maxParticipants"); it != object.end() && !it->value().is_null()) {
    const auto& value = it->value();
    const bool whole = value.is_int64() || value.is_uint64() ||
                       (value.is_double() && value.as_double() == static_cast<double>(static_cast<long long>(value.as_double())));
    const double number = value.is_number() ? value.to_number<double>() : 0;
    // The range is checked on the double, before the cast to int, so an integer too large for an
    // int is reported and not cut down.
    if (!whole || number < kMinParticipants || number > kMaxParticipants) {
      problems.push_back(json::object{{"field", "maxParticipants"},
                                      {"message", "must be a whole number from " + std::to_string(kMinParticipants) +
                                                      " to " + std::to_string(kMaxParticipants)}});
    } else {
      room.maxParticipants = static_cast<int>(number);
    }
  }
  if (!problems.empty()) return problems;
  return room;
}

// The id given out is the user's, not that of the seat row.
json::object participant_json(const StudyRoomParticipant& participant) {
  return json::object{{"id", participant.userId},
                      {"name", participant.name},
                      {"role", participant.role},
                      {"joinedAt", model::format_iso8601(participant.joinedAt)}};
}

// The participant count is the size of the list passed in, so callers remove lapsed seats before
// they load it.
json::object StudyRooms::room_json(const StudyRoom& room, const std::vector<StudyRoomParticipant>& participants) const {
  json::array people;
  for (const auto& p : participants) people.push_back(participant_json(p));
  return json::object{{"id", room.id},
                      {"name", room.name},
                      {"description", room.description},
                      {"subject", room.subject},
                      {"maxParticipants", room.maxParticipants},
                      {"currentParticipants", participants.size()},
                      {"participants", std::move(people)},
                      {"isActive", room.isActive},
                      {"createdBy", room.createdBy},
                      {"createdAt", model::format_iso8601(room.createdAt)}};
}

namespace {

// Selects seats without a node last seen before now - kUnheldSeatLifetime, in one room or, without
// an id, in all. Seats with a node are never selected, however old their lastSeenAt.
model::Query<StudyRoomParticipant> unseen_seats(model::Timestamp now, const std::optional<std::string>& room_id) {
  model::Query<StudyRoomParticipant> query(model::is_null(&StudyRoomParticipant::node) &&
                                           model::lt(&StudyRoomParticipant::lastSeenAt, now - kUnheldSeatLifetime));
  if (room_id) query.where(model::eq(&StudyRoomParticipant::roomId, *room_id));
  return query;
}

}  // namespace

std::size_t StudyRooms::release_unseen(model::Timestamp now, const std::optional<std::string>& room_id) {
  const auto unseen = unseen_seats(now, room_id);
  // Reads stay reads unless there is a seat to give up.
  if (store_.studyRoomParticipant().count(unseen) == 0) return 0;
  return static_cast<std::size_t>(store_.studyRoomParticipant().remove_many(unseen));
}

json::array StudyRooms::list(const std::vector<StudyRoom>& rooms) {
  json::array out;
  // Returns before the sweep and before a query with an empty list of ids.
  if (rooms.empty()) return out;
  release_unseen(model::now());
  // A window of rooms names its rooms; a longer list takes every participant rather than a list of ids
  // past the dialects' parameter limits.
  model::Query<StudyRoomParticipant> present;
  if (rooms.size() <= kMaxListedRoomIds) present.where(model::in(&StudyRoomParticipant::roomId, model::pluck(rooms, &StudyRoom::id)));
  auto participants =
      store_.studyRoomParticipant().find_many(present.order_by(&StudyRoomParticipant::joinedAt, model::Order::Asc));
  std::map<std::string, std::vector<StudyRoomParticipant>> by_room;
  // The rows arrive sorted by joining time, so each room's list keeps that order.
  for (auto& p : participants) by_room[p.roomId].push_back(std::move(p));
  // Rooms come out in the order given. The lookup by [] makes an empty list for a room without
  // participants; people in rooms that were not asked for stay in the map unused.
  for (const auto& room : rooms) out.push_back(room_json(room, by_room[room.id]));
  return out;
}

std::optional<json::object> StudyRooms::room(const std::string& room_id) {
  auto room = store_.studyRoom().find(room_id);
  // An unknown room ends here, before any seat is swept.
  if (!room) return std::nullopt;
  release_unseen(model::now(), room_id);
  auto participants = store_.studyRoomParticipant().find_many(
      model::Query<StudyRoomParticipant>(model::eq(&StudyRoomParticipant::roomId, room_id))
          .order_by(&StudyRoomParticipant::joinedAt, model::Order::Asc));
  return room_json(*room, participants);
}

// The creator gets no seat: the room starts empty, and its creator becomes host only by joining.
json::object StudyRooms::create(const NewRoom& fresh, const std::string& creator_id) {
  StudyRoom room;
  room.name = fresh.name;
  room.description = fresh.description;
  room.subject = fresh.subject;
  room.maxParticipants = fresh.maxParticipants;
  room.createdBy = creator_id;
  // The returned row replaces the local one, so the JSON shows the room as stored.
  room = store_.studyRoom().create(room);
  return room_json(room, {});
}

// Seats a user, or renews the seat they have. Each path through the transaction sets `result`,
// which is returned once the transaction has ended. Without a `node` the seat is only reserved and
// lapses unless it is renewed or claimed by a connection.
JoinResult StudyRooms::join(const std::string& room_id, const std::string& user_id, const std::string& name,
                            const std::optional<std::string>& node) {
  JoinResult result = JoinResult::NotFound;
  // The room stays locked from the count to the insert, so two joins cannot both take the last seat.
  store_.transaction([&](model::Repositories& tx) {
    auto room = tx.studyRoom().find_for_update(room_id);
    if (!room) {
      result = JoinResult::NotFound;
      return;
    }
    const auto now = model::now();
    // Seats whose holders went away are free again before the count.
    tx.studyRoomParticipant().remove_many(unseen_seats(now, room_id));
    // Looked up after the sweep, so a user whose own unheld seat has lapsed is treated as a
    // newcomer and needs a free place again.
    auto existing = tx.studyRoomParticipant().find_first(model::Query<StudyRoomParticipant>(
        model::eq(&StudyRoomParticipant::roomId, room_id) && model::eq(&StudyRoomParticipant::userId, user_id)));
    // Handled before the count, so someone already seated in a full room is not turned away as
    // Full.
    if (existing) {
      // A seat taken over HTTP alone is not presence yet: the first connection that claims it is the
      // student's arrival in the room, which the others hear about.
      result = node && !existing->node ? JoinResult::Joined : JoinResult::AlreadyIn;
      // Joining again is presence: the seat's holder is seen now.
      if (node) existing->node = node;
      // A join without a node renews the time but keeps the node already stored, so it does not
      // release a held seat.
      existing->lastSeenAt = now;
      tx.studyRoomParticipant().update(*existing);
      return;
    }
    const auto present = tx.studyRoomParticipant().count(
        model::Query<StudyRoomParticipant>(model::eq(&StudyRoomParticipant::roomId, room_id)));
    // With a limit of 4, the fourth join finds 3 present and is let in; the fifth finds 4 and gets
    // Full.
    if (present >= room->maxParticipants) {
      result = JoinResult::Full;
      return;
    }
    StudyRoomParticipant participant;
    participant.roomId = room_id;
    participant.userId = user_id;
    participant.name = name;
    // The role is fixed when the seat is made and stored with it.
    participant.role = user_id == room->createdBy ? "host" : "participant";
    participant.node = node;
    participant.lastSeenAt = now;
    tx.studyRoomParticipant().create(participant);
    result = JoinResult::Joined;
  }, model::TransactionMode::Locking);
  return result;
}

// True only if a seat was removed, so leaving a second time returns false.
bool StudyRooms::leave(const std::string& room_id, const std::string& user_id) {
  return store_.studyRoomParticipant().remove_many(model::Query<StudyRoomParticipant>(
             model::eq(&StudyRoomParticipant::roomId, room_id) && model::eq(&StudyRoomParticipant::userId, user_id))) >
         0;
}

// Frees the seats held by the given nodes and returns who lost one, so the caller can tell which
// rooms changed.
std::vector<Leaving> StudyRooms::leave_nodes(const std::vector<std::string>& nodes) {
  std::vector<Leaving> gone;
  if (nodes.empty()) return gone;
  auto held = store_.studyRoomParticipant().find_many(
      model::Query<StudyRoomParticipant>(model::in(&StudyRoomParticipant::node, nodes)));
  for (const auto& p : held) {
    // Removed one by one, so that a seat already deleted by someone else since the read is not
    // reported as left here.
    if (store_.studyRoomParticipant().remove(p.id)) gone.push_back({p.roomId, p.userId});
  }
  return gone;
}

// Collects the distinct nodes that hold seats in any room, sorted by the set. Seats without a node
// are passed over, as no connection holds them.
std::vector<std::string> StudyRooms::nodes_other_than(const std::string& self) {
  auto held = store_.studyRoomParticipant().find_many();
  std::set<std::string> nodes;
  for (const auto& p : held) {
    if (p.node && *p.node != self) nodes.insert(*p.node);
  }
  return {nodes.begin(), nodes.end()};
}

}  // namespace tavrel::domain::study_rooms
