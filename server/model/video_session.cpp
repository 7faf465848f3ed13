/*
 * Ties the VideoSession fields to their column names and turns a session into JSON through the
 * shared entity helper.
 */
#include "model/video_session.hpp"

namespace tavrel::model {

const Table<VideoSession>& VideoSession::table() {
  // Built on the first call and kept until the program ends, so the returned reference stays valid
  // between calls.
  static const Table<VideoSession> t(
      "video_sessions",
      {column("id", &VideoSession::id), column("materialId", &VideoSession::materialId),
       column("isLive", &VideoSession::isLive), column("meetingId", &VideoSession::meetingId),
       column("duration", &VideoSession::duration), column("thumbnailUrl", &VideoSession::thumbnailUrl),
       column("createdAt", &VideoSession::createdAt)},
      &VideoSession::createdAt);
  return t;
}

boost::json::object VideoSession::to_json(boost::json::storage_ptr sp) const {
  return entity_json(*this, std::move(sp));
}

}  // namespace tavrel::model
