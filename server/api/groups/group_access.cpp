/*
 * Answers whether a user is a group's teacher or has a membership row in it; the teacher passes
 * without a membership query.
 */
#include "api/groups/group_access.hpp"

namespace tavrel::api {

bool belongs_to_group(model::Store& store, const model::Group& group, const std::string& user_id) {
  using model::GroupMember;
  if (group.teacherId == user_id) return true;
  return store.groupMember().count(model::Query<GroupMember>(model::eq(&GroupMember::groupId, group.id) &&
                                                             model::eq(&GroupMember::studentId, user_id))) > 0;
}

}  // namespace tavrel::api
