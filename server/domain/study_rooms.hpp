#pragma once
// Live study rooms: listing, creating, joining and leaving, shared by the HTTP endpoints and the real-time
// channel. Every call blocks on the store: worker threads only.
#include <chrono>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <boost/json.hpp>

#include "model/store.hpp"

namespace tavrel::domain::study_rooms {

constexpr std::size_t kMaxNameLength = 100;
constexpr std::size_t kMaxDescriptionLength = 500;
constexpr std::size_t kMaxSubjectLength = 100;
constexpr int kMinParticipants = 2;
constexpr int kMaxParticipants = 100;
constexpr std::size_t kMaxIdLength = 64;
// Up to this many rooms, their participants are read by the rooms' ids.
constexpr std::size_t kMaxListedRoomIds = 500;
// A seat no connection holds (taken over HTTP and never claimed by the channel, or left behind by a
// connection that is gone) is given up once its holder has not been seen for this long. A seat a
// connection holds lives as long as that connection and its server process do.
constexpr std::chrono::minutes kUnheldSeatLifetime{5};

struct NewRoom {
  std::string name;
  std::string description;
  std::string subject;
  int maxParticipants = 10;
};

// The body of a create request, or the list of what is wrong with it.
std::variant<NewRoom, boost::json::array> parse_new_room(const boost::json::value& body);

enum class JoinResult { Joined, AlreadyIn, NotFound, Full };

struct Leaving {
  std::string roomId;
  std::string userId;
};

class StudyRooms {
 public:
  explicit StudyRooms(model::Store& store) : store_(store) {}

  // The rooms, each with its participants (in joining order) and their count.
  boost::json::array list(const std::vector<model::StudyRoom>& rooms);
  std::optional<boost::json::object> room(const std::string& room_id);
  boost::json::object create(const NewRoom& fresh, const std::string& creator_id);

  // Adds the user (the creator as "host") unless the room is missing or full. `node` names the server
  // process whose connection holds the presence (none for a join over HTTP); an existing participant is
  // handed to that node.
  JoinResult join(const std::string& room_id, const std::string& user_id, const std::string& name,
                  const std::optional<std::string>& node);
  // True when the user was in the room.
  bool leave(const std::string& room_id, const std::string& user_id);
  // Gives up the seats no connection holds whose holders were last seen before `now` less the seat
  // lifetime (in one room, or in all); the lists and joins call it, and the server at start.
  std::size_t release_unseen(model::Timestamp now, const std::optional<std::string>& room_id = std::nullopt);
  // Removes every participant held by one of `nodes` (server processes that went away).
  std::vector<Leaving> leave_nodes(const std::vector<std::string>& nodes);
  // The processes holding participants now, other than `self`.
  std::vector<std::string> nodes_other_than(const std::string& self);

 private:
  boost::json::object room_json(const model::StudyRoom& room,
                                const std::vector<model::StudyRoomParticipant>& participants) const;
  model::Store& store_;
};

// The text without leading and trailing blanks.
std::string trimmed(std::string_view text);

// "user-joined-room" shows a participant as this.
boost::json::object participant_json(const model::StudyRoomParticipant& participant);

}  // namespace tavrel::domain::study_rooms
