#pragma once
// Video materials: recordings and live sessions, listed per reader with their course, teacher and the
// reader's viewing progress, and published by teachers.
#include <optional>
#include <string>

#include <boost/json/array.hpp>

#include "api/materials/material_draft.hpp"
#include "api/services.hpp"

namespace tavrel::api {

// Which videos a list asks for.
struct VideoFilter {
  enum class Kind { All, Live, Recorded };
  Kind kind = Kind::All;
  std::optional<std::string> meetingId;
};

// A conference room name: 1 to 128 letters, digits, "-" and "_".
bool is_meeting_id(std::string_view text);

// The video materials `user_id` may read (the rules of every material list), newest first.
boost::json::array list_videos(Services& services, const std::string& user_id, const VideoFilter& filter);

struct VideoDraft {
  MaterialDraft material;  // its type is always "video"
  bool isLive = false;
  std::optional<int> duration;
  std::optional<std::string> thumbnailUrl;
};

// Stores the material and its video row; a live session gets a new conference room. Returns the
// video as list_videos shows it to its publisher.
boost::json::object publish_video(Services& services, VideoDraft draft, const std::string& teacher_id);

// The video material whose conference room is `meeting_id`, when `user_id` may read it.
std::optional<model::Material> readable_meeting(Services& services, const std::string& user_id,
                                                const std::string& meeting_id);

}  // namespace tavrel::api
