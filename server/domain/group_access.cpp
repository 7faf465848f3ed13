/*
 * Decides who may enter a group or a canvas and what a role permits there. Entry is answered by
 * comparing the teacher's id first and then looking for a membership row. Stored role text passes
 * through parse_group_role and role_in, which settles ownership before manages_members, may_act_on
 * and may_grant compare ranks by the order of the GroupRole enumerators.
 */
#include "domain/group_access.hpp"

namespace tavrel::domain {

bool belongs_to_group(model::Repositories& store, const model::Group& group, const std::string& user_id) {
  using model::GroupMember;
  if (group.teacherId == user_id) return true;
  return store.groupMember().count(model::Query<GroupMember>(
             model::eq(&GroupMember::groupId, group.id) && model::eq(&GroupMember::studentId, user_id))) > 0;
}

bool may_use_canvas(model::Repositories& store, const std::string& canvas_id, const std::string& user_id) {
  // Settled before the lookup, so the community canvas needs neither a stored row nor a group.
  if (canvas_id == kCommunityCanvasId) return true;
  auto canvas = store.sharedCanvas().find(canvas_id);
  if (!canvas) return false;
  auto group = store.group().find(canvas->groupId);
  return group && belongs_to_group(store, *group, user_id);
}

std::optional<GroupRole> parse_group_role(std::string_view text) {
  if (text == "owner") return GroupRole::Owner;
  if (text == "moderator") return GroupRole::Moderator;
  if (text == "contributor") return GroupRole::Contributor;
  if (text == "member") return GroupRole::Member;
  return std::nullopt;
}

std::string_view group_role_name(GroupRole role) {
  switch (role) {
    case GroupRole::Owner:
      return "owner";
    case GroupRole::Moderator:
      return "moderator";
    case GroupRole::Contributor:
      return "contributor";
    case GroupRole::Member:
      // Member leaves the switch for the final return, which also names a value outside the
      // enumerators.
      break;
  }
  return "member";
}

GroupRole role_in(const model::Group& group, const model::GroupMember& member) {
  if (member.studentId == group.teacherId) return GroupRole::Owner;
  // Unknown text falls to the lowest rank: a row saying "admin" yields Member and so grants no
  // management rights.
  auto role = parse_group_role(member.role).value_or(GroupRole::Member);
  return role == GroupRole::Owner ? GroupRole::Member : role;
}

std::optional<GroupRole> role_of(model::Repositories& store, const model::Group& group,
                                 const std::string& user_id) {
  using model::GroupMember;
  if (group.teacherId == user_id) return GroupRole::Owner;
  auto member = store.groupMember().find_first(model::eq(&GroupMember::groupId, group.id) &&
                                               model::eq(&GroupMember::studentId, user_id));
  if (!member) return std::nullopt;
  return role_in(group, *member);
}

bool manages_members(GroupRole role) {
  return role >= GroupRole::Moderator;
}

// The comparison is strict: a moderator may act on a contributor but not on another moderator, and
// a contributor fails manages_members even against a plain member.
bool may_act_on(GroupRole actor, GroupRole target) {
  return manages_members(actor) && target < actor;
}

bool may_grant(GroupRole actor, GroupRole granted) {
  return manages_members(actor) && granted < actor;
}

model::SharedCanvas group_canvas(const model::Group& group) {
  model::SharedCanvas canvas;
  canvas.id = group.id;
  canvas.groupId = group.id;
  canvas.title = group.name;
  return canvas;
}

}  // namespace tavrel::domain
