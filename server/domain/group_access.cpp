#include "domain/group_access.hpp"

namespace tavrel::domain {

bool belongs_to_group(model::Repositories& store, const model::Group& group, const std::string& user_id) {
  using model::GroupMember;
  if (group.teacherId == user_id) return true;
  return store.groupMember().count(model::Query<GroupMember>(model::eq(&GroupMember::groupId, group.id) &&
                                                             model::eq(&GroupMember::studentId, user_id))) > 0;
}

bool may_use_canvas(model::Repositories& store, const std::string& canvas_id, const std::string& user_id) {
  if (canvas_id == kCommunityCanvasId) return true;
  auto canvas = store.sharedCanvas().find(canvas_id);
  if (!canvas) return false;
  auto group = store.group().find(canvas->groupId);
  return group && belongs_to_group(store, *group, user_id);
}

model::SharedCanvas group_canvas(const model::Group& group) {
  model::SharedCanvas canvas;
  canvas.id = group.id;
  canvas.groupId = group.id;
  canvas.title = group.name;
  return canvas;
}

}  // namespace tavrel::domain
