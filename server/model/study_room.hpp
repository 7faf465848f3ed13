#pragma once
// Live study rooms with their participants, and the peer reviews students send over the real-time channel.
#include <boost/json/object.hpp>

#include <optional>
#include <string>

#include "model/table.hpp"
#include "model/time.hpp"

namespace tavrel::model {

struct StudyRoom {
  std::string id;
  std::string name;
  std::string description;
  std::string subject;
  int maxParticipants = 10;
  std::string createdBy;
  bool isActive = true;
  Timestamp createdAt{};
  static const Table<StudyRoom>& table();
  boost::json::object to_json(boost::json::storage_ptr sp = {}) const;
};

// One user present in a room; (roomId, userId) is unique.
struct StudyRoomParticipant {
  std::string id;
  std::string roomId;
  std::string userId;
  std::string name;
  std::string role = "participant";  // "host" or "participant"
  // The server process whose connection holds the presence; none when joined over HTTP only.
  std::optional<std::string> node;
  Timestamp joinedAt{};
  // When the holder last showed presence: a join over HTTP or a claim by a connection. A seat no
  // connection holds is given up once this is old (see domain/study_rooms.hpp).
  Timestamp lastSeenAt{};
  static const Table<StudyRoomParticipant>& table();
  boost::json::object to_json(boost::json::storage_ptr sp = {}) const;
};

struct PeerReview {
  std::string id;
  std::string submissionId;
  std::string reviewerId;
  int rating = 0;  // 1 to 5
  std::string comments;
  Timestamp createdAt{};
  static const Table<PeerReview>& table();
  boost::json::object to_json(boost::json::storage_ptr sp = {}) const;
};

}  // namespace tavrel::model
