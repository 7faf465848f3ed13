/*
 * Maps the study room, participant and peer review structs to their database tables and to JSON.
 * Each table() pairs column names with struct members; the repositories use that description to
 * build SQL and copy values, and to_json passes the entity to entity_json.
 */
#include "model/study_room.hpp"

namespace tavrel::model {

const Table<StudyRoom>& StudyRoom::table() {
  // Built once, on the first call, and thread-safe as a local static. The id has to stay first,
  // because update_statement takes the first column as the key.
  static const Table<StudyRoom> t(
      "study_rooms",
      {column("id", &StudyRoom::id), column("name", &StudyRoom::name),
       column("description", &StudyRoom::description), column("subject", &StudyRoom::subject),
       column("maxParticipants", &StudyRoom::maxParticipants), column("createdBy", &StudyRoom::createdBy),
       column("isActive", &StudyRoom::isActive), column("createdAt", &StudyRoom::createdAt)},
      &StudyRoom::createdAt);
  return t;
}

const Table<StudyRoomParticipant>& StudyRoomParticipant::table() {
  // joinedAt stands where the other two tables pass createdAt. The columns marked hidden_from_json
  // are still part of the column list, so repositories read and write them.
  static const Table<StudyRoomParticipant> t(
      "study_room_participants",
      {column("id", &StudyRoomParticipant::id), column("roomId", &StudyRoomParticipant::roomId),
       column("userId", &StudyRoomParticipant::userId), column("name", &StudyRoomParticipant::name),
       column("role", &StudyRoomParticipant::role),
       column("node", &StudyRoomParticipant::node, hidden_from_json()),
       column("joinedAt", &StudyRoomParticipant::joinedAt),
       column("lastSeenAt", &StudyRoomParticipant::lastSeenAt, hidden_from_json())},
      &StudyRoomParticipant::joinedAt);
  return t;
}

const Table<PeerReview>& PeerReview::table() {
  // Rows are read back by position, so the order here decides which member receives which value.
  static const Table<PeerReview> t(
      "peer_reviews",
      {column("id", &PeerReview::id), column("submissionId", &PeerReview::submissionId),
       column("reviewerId", &PeerReview::reviewerId), column("rating", &PeerReview::rating),
       column("comments", &PeerReview::comments), column("createdAt", &PeerReview::createdAt)},
      &PeerReview::createdAt);
  return t;
}

boost::json::object StudyRoom::to_json(boost::json::storage_ptr sp) const {
  return entity_json(*this, std::move(sp));
}
boost::json::object StudyRoomParticipant::to_json(boost::json::storage_ptr sp) const {
  return entity_json(*this, std::move(sp));
}
boost::json::object PeerReview::to_json(boost::json::storage_ptr sp) const {
  return entity_json(*this, std::move(sp));
}

}  // namespace tavrel::model
