#pragma once
// What a video material adds to its material row: whether it is a live session with a conference room,
// or a recording with a length and a preview image.
#include <boost/json/object.hpp>

#include <optional>
#include <string>

#include "model/table.hpp"
#include "model/time.hpp"

namespace tavrel::model {

// One row per video material (materialId is unique).
struct VideoSession {
  std::string id;
  std::string materialId;
  bool isLive = false;
  // The conference room of a live session: server-made, unguessable, unique.
  std::optional<std::string> meetingId;
  std::optional<int> duration;  // seconds
  std::optional<std::string> thumbnailUrl;
  Timestamp createdAt{};
  static const Table<VideoSession>& table();
  boost::json::object to_json(boost::json::storage_ptr sp = {}) const;
};

}  // namespace tavrel::model
