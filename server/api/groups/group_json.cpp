/*
 * Builds the JSON for groups by loading the related rows of the whole list first and joining them
 * in memory. Members, message counts and assignments are keyed by group and users by their own id,
 * then one pass over the groups assembles the objects in the order given. The single-group form
 * passes a list of one through the same path, so both give the same shape.
 */
#include "api/groups/group_json.hpp"

#include "domain/group_access.hpp"
#include "model/group_records.hpp"
#include "model/relations.hpp"

namespace tavrel::api {

namespace json = boost::json;
using model::GroupAssignment;
using model::GroupMember;
using model::GroupMessage;
using model::User;

json::array groups_json(model::Repositories& store, const std::vector<model::Group>& groups) {
  json::array out;
  if (groups.empty()) return out;
  const auto ids = model::pluck(groups, &model::Group::id);
  auto members = store.groupMember().find_many(
      model::Query<GroupMember>(model::in(&GroupMember::groupId, ids)).order_by(&GroupMember::joinedAt));
  auto users = model::index_by_id(
      store.user().find_many(model::in(&User::id, model::pluck(members, &GroupMember::studentId))));
  // Messages are counted in the database, not loaded, since only their number is shown.
  const auto messages = model::groupMessages(store.database())
                            .count_by(&GroupMessage::groupId, model::in(&GroupMessage::groupId, ids));
  auto assignments =
      model::group_by(model::groupAssignments(store.database())
                          .find_many(model::Query<GroupAssignment>(model::in(&GroupAssignment::groupId, ids))
                                         .order_by(&GroupAssignment::createdAt)),
                      &GroupAssignment::groupId);
  auto members_by_group = model::group_by(members, &GroupMember::groupId);

  for (const auto& group : groups) {
    auto object = group.to_json();
    json::array listed;
    for (const auto& member : members_by_group[group.id]) {
      auto entry = member.to_json();
      // Puts the name of the role that role_in derives from the group and the membership together
      // in place of the stored one.
      entry["role"] = domain::group_role_name(domain::role_in(group, member));
      if (auto user = users.find(member.studentId); user != users.end()) {
        entry["student"] = model::pick(user->second.to_json(), {"id", "name", "email"});
      } else {
        // A membership whose user is not found stays in the list and in the count.
        entry["student"] = nullptr;
      }
      listed.push_back(std::move(entry));
    }
    const auto message_count = messages.contains(group.id) ? messages.at(group.id) : 0;
    // Must come before the next line, which moves listed away; its size would no longer be the
    // number of members.
    object["_count"] = json::object{{"members", listed.size()}, {"messages", message_count}};
    object["members"] = std::move(listed);
    object["assignments"] = model::to_json_array(assignments[group.id]);
    out.push_back(std::move(object));
  }
  return out;
}

json::object group_json(model::Repositories& store, const model::Group& group) {
  return groups_json(store, {group}).front().as_object();
}

}  // namespace tavrel::api
