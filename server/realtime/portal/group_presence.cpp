// Study-group presence: a connection joins one room per stored group of its user; the other members hear
// "user-joined" when the user's first connection arrives and "user-left" when the last one goes. Each
// announcement reads the group's users as stored at that moment and goes to them only, so a member
// removed from the group stops hearing it without reconnecting.
#include <algorithm>

#include <boost/asio/strand.hpp>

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

std::set<std::string> users_of_group(model::Store& store, const std::string& group_id) {
  std::set<std::string> users;
  for (const auto& m : store.groupMember().find_many(model::Query<model::GroupMember>(
           model::eq(&model::GroupMember::groupId, group_id)))) {
    users.insert(m.studentId);
  }
  if (auto group = store.group().find(group_id)) users.insert(group->teacherId);
  return users;
}

namespace {

using Announcer = boost::asio::strand<boost::asio::thread_pool::executor_type>;

// Tells the group's present users that `user_id` came or went. A user who is no longer in the group is not
// announced as coming.
void announce(Portal& portal, Announcer& announcer, const std::string& group_id, const char* event,
              json::object payload, const std::string& user_id, const std::string& except_id) {
  boost::asio::post(announcer, [&portal, group_id, event, payload = std::move(payload), user_id, except_id] {
    try {
      auto users = std::make_shared<const std::set<std::string>>(users_of_group(portal.store, group_id));
      if (std::string_view(event) == "user-joined" && !users->count(user_id)) return;
      portal.nsp.emit_to(group_room(group_id), event, json::array{payload}, except_id, users);
    } catch (const std::exception& e) {
      logger().warn("Real-time group presence failed", {{"error", e.what()}});
    }
  });
}

}  // namespace

void register_group_presence(Portal& portal, const socket::SocketPtr& socket) {
  // The groups were read during the sign-in check, so the rooms are joined before the client hears
  // "connect". The announcements of one connection run in order on the workers.
  const auto& member = member_of(socket);
  auto announcer = std::make_shared<Announcer>(boost::asio::make_strand(portal.workers));
  for (const auto& group_id : member.groups) {
    const auto room = group_room(group_id);
    const bool first = !user_elsewhere_in(portal.nsp, room, member.user_id, socket->id());
    socket->join(room);
    if (!first) continue;
    announce(portal, *announcer, group_id, "user-joined",
             json::object{{"groupId", group_id},
                          {"userId", member.user_id},
                          {"user", json::object{{"id", member.user_id}, {"name", member.name}}}},
             member.user_id, socket->id());
  }
  socket->on_disconnect([&portal, socket, announcer](const std::string&) {
    const auto& member = member_of(socket);
    for (const auto& group_id : member.groups) {
      const auto room = group_room(group_id);
      if (user_elsewhere_in(portal.nsp, room, member.user_id, socket->id())) continue;
      announce(portal, *announcer, group_id, "user-left", json::object{{"groupId", group_id}, {"userId", member.user_id}},
               member.user_id, {});
    }
  });
}

}  // namespace tavrel::realtime::portal
