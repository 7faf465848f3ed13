#pragma once
// Who may work in a stored study group and on a shared canvas. The JSON API and the real-time channel
// both ask here, so a canvas is open or closed to the same people on both.
#include <string>
#include <string_view>

#include "model/store.hpp"

namespace tavrel::domain {

// The community canvas every signed-in user shares; it belongs to no group.
inline constexpr std::string_view kCommunityCanvasId = "default-canvas";

// The group's teacher and its members.
bool belongs_to_group(model::Repositories& store, const model::Group& group, const std::string& user_id);

// The community canvas is open to every signed-in user; a group's canvas to the people of its group.
// Any other id (no stored canvas, or a canvas whose group is gone) is closed to everyone.
bool may_use_canvas(model::Repositories& store, const std::string& canvas_id, const std::string& user_id);

// The canvas made with a group: it has the group's id, so a group's canvas is found without a lookup.
model::SharedCanvas group_canvas(const model::Group& group);

}  // namespace tavrel::domain
