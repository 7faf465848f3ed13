// Study-group presence: a connection joins one room per stored group of its user; the other members hear
// "user-joined" when the user's first connection arrives and "user-left" when the last one goes.
#include <algorithm>

#include "model/store.hpp"
#include "realtime/portal/member.hpp"

namespace tavrel::realtime::portal {

namespace json = boost::json;

std::vector<std::string> groups_of(model::Store& store, const std::string& user_id) {
  std::vector<std::string> ids;
  for (const auto& m : store.groupMember().find_many(model::Query<model::GroupMember>(
           model::eq(&model::GroupMember::studentId, user_id)))) {
    ids.push_back(m.groupId);
  }
  for (const auto& g : store.group().find_many(model::Query<model::Group>(model::eq(&model::Group::teacherId, user_id)))) {
    if (std::find(ids.begin(), ids.end(), g.id) == ids.end()) ids.push_back(g.id);
  }
  return ids;
}

void register_group_presence(Portal& portal, const socket::SocketPtr& socket) {
  // The groups were read during the sign-in check, so the rooms are joined before the client hears
  // "connect".
  const auto& member = member_of(socket);
  for (const auto& group_id : member.groups) {
    const auto room = group_room(group_id);
    const bool first = !user_elsewhere_in(portal.nsp, room, member.user_id, socket->id());
    socket->join(room);
    if (!first) continue;
    portal.nsp.emit_to(room, "user-joined",
                       json::array{json::object{{"groupId", group_id},
                                                {"userId", member.user_id},
                                                {"user", json::object{{"id", member.user_id}, {"name", member.name}}}}},
                       socket->id());
  }
  socket->on_disconnect([&portal, socket](const std::string&) {
    const auto& member = member_of(socket);
    for (const auto& group_id : member.groups) {
      const auto room = group_room(group_id);
      if (user_elsewhere_in(portal.nsp, room, member.user_id, socket->id())) continue;
      portal.nsp.emit_to(room, "user-left", json::array{json::object{{"groupId", group_id}, {"userId", member.user_id}}});
    }
  });
}

}  // namespace tavrel::realtime::portal
