/*
 * Lists, creates, updates and deletes study groups, and registers the routes of the other group
 * features beside its own. Creating and updating share chosen_members, which turns the optional
 * memberIds list into checked student ids, and check_size, which compares a head count with the
 * group's limit. The three writing handlers each do their writes in one transaction, so a refusal
 * or a failed write halfway leaves the stored group as it was. Update and delete also check
 * ownership inside that transaction.
 */
#include "api/groups/group_routes.hpp"

#include <algorithm>
#include <set>

#include "api/common/endpoint.hpp"
#include "api/common/json_body.hpp"
#include "api/common/query_params.hpp"
#include "api/common/refusal.hpp"
#include "api/common/session_guard.hpp"
#include "api/common/text_checks.hpp"
#include "api/groups/canvas_elements.hpp"
#include "api/groups/group_activities.hpp"
#include "api/groups/group_goals.hpp"
#include "api/groups/group_guard.hpp"
#include "api/groups/group_json.hpp"
#include "api/groups/group_members.hpp"
#include "api/groups/group_messages.hpp"
#include "api/groups/invites.hpp"
#include "api/teacher/teacher_access.hpp"
#include "domain/course_consent.hpp"
#include "api/courses/course_fields.hpp"
#include "domain/group_access.hpp"
#include "model/group_records.hpp"
#include "model/relations.hpp"

namespace tavrel::api {

namespace {

using model::CanvasElement;
using model::Group;
using model::GroupMember;
using model::SharedCanvas;

constexpr std::size_t kMaxNameLength = 200;
constexpr std::size_t kMaxChosenMembers = 500;
// The owner counts as a member, so a limit of 1 would leave no room for anyone else.
constexpr std::int64_t kMinGroupSize = 2;
constexpr std::int64_t kMaxGroupSize = 1000;

// Both conditions filter group rows, so a group the caller both owns and belongs to is listed
// once. A search term narrows that set by name or description.
http::Response list_groups(Services& services, http::RequestContext& ctx) {
  auto session = require_session(services, ctx);
  const auto& me = session.user.id;
  // The groups the caller belongs to or owns.
  model::Query<Group> query(
      model::in_related(&Group::id, &GroupMember::groupId, model::eq(&GroupMember::studentId, me)) ||
      model::eq(&Group::teacherId, me));
  if (auto term = search_query(ctx)) {
    query.where(model::contains(&Group::name, *term) || model::contains(&Group::description, *term));
  }
  auto groups = services.store.group().find_many(query.order_by(&Group::createdAt));
  return http::json_response(200, groups_json(services.store, groups));
}

// The students a `memberIds` list names, in its order without repeats. Only teachers (for the students
// they manage) and administrators choose members; everyone else joins by invitation.
std::optional<std::vector<std::string>> chosen_members(Services& services, const auth::Session& session,
                                                       const JsonBody& body) {
  auto listed = body.id_list("memberIds", kMaxChosenMembers, "a list of user ids");
  // No list and an empty list mean different things to update_group: without a list the members
  // stay as they are, while an empty one removes everybody but the owner.
  if (!listed) return std::nullopt;
  auto& ids = *listed;
  // The caller may name themselves: they are a member of their own group anyway.
  std::erase(ids, session.user.id);
  // This return comes before the role check, so any user can create a group for themselves alone
  // or send a list that names only themselves.
  if (ids.empty()) return listed;
  const auto role = current_role(services, session);
  if (role != "TEACHER" && role != "ADMIN") refuse(403, "Only teachers choose a group's members");
  // One query loads all the named users. The loop then walks the ids and not the rows found,
  // because an id without a row has to be noticed too.
  auto students = model::index_by_id(services.store.user().find_many(model::in(&model::User::id, ids)));
  for (const auto& id : ids) {
    auto found = students.find(id);
    if (found == students.end() || found->second.role != "STUDENT")
      refuse(400, "Unknown student in memberIds");
    // Administrators may pick any student; a teacher must be responsible for each one, and a
    // single failure refuses the whole list.
    if (role != "ADMIN" && !domain::is_responsible_teacher(found->second, session.user.id)) {
      refuse(403, "Forbidden");
    }
  }
  return listed;
}

// The count includes the owner. A limit of 5 accepts 5 and refuses 6, and a group without
// maxMembers has no limit.
void check_size(const Group& group, std::size_t members) {
  if (group.maxMembers && static_cast<std::int64_t>(members) > *group.maxMembers) {
    refuse(400, "The group has room for " + std::to_string(*group.maxMembers) + " members");
  }
}

GroupMember membership(const Group& group, const std::string& user_id, domain::GroupRole role) {
  GroupMember member;
  member.groupId = group.id;
  member.studentId = user_id;
  member.role = std::string(domain::group_role_name(role));
  return member;
}

http::Response create_group(Services& services, http::RequestContext& ctx) {
  auto session = require_session(services, ctx);
  auto body = JsonBody::parse(ctx);
  Group group;
  group.name = body.required_text("name", kMaxNameLength, "Name is required");
  group.description = body.text_as_given("description", kMaxGroupDescriptionLength);
  group.subject = body.text("subject", kMaxSubjectLength).value_or("");
  if (auto size = body.integer("maxMembers", kMinGroupSize, kMaxGroupSize))
    group.maxMembers = static_cast<int>(*size);
  group.teacherId = session.user.id;
  const auto members = chosen_members(services, session, body).value_or(std::vector<std::string>{});
  // The 1 is the owner, whom chosen_members has taken out of the list. With maxMembers 3, two
  // chosen students make 3 and pass, while three make 4 and are refused.
  check_size(group, members.size() + 1);
  // The group, its members and its shared canvas land together.
  services.store.transaction([&](model::Repositories& tx) {
    // The member rows and the canvas below are built from the group this call returns, so it has
    // to come first.
    group = tx.group().create(group);
    // The owner gets a member row like everyone else, which is why counts of member rows elsewhere
    // include them.
    tx.groupMember().create(membership(group, session.user.id, domain::GroupRole::Owner));
    for (const auto& id : members) tx.groupMember().create(membership(group, id, domain::GroupRole::Member));
    tx.sharedCanvas().create(domain::group_canvas(group));
  });
  return http::json_response(201, group_json(services.store, group));
}

// Replaces the name and description and, when memberIds is given, makes the member list match it.
// The input is read and checked before the transaction opens, so bad input is refused without
// holding any lock.
http::Response update_group(Services& services, http::RequestContext& ctx) {
  auto session = require_session(services, ctx);
  auto body = JsonBody::parse(ctx);
  const auto name = body.required_text("name", kMaxNameLength, "Name is required");
  const auto description = body.text_as_given("description", kMaxGroupDescriptionLength);
  const auto members = chosen_members(services, session, body);
  Group group;
  // The member list read here decides what is added and removed.
  services.store.transaction(
      [&](model::Repositories& tx) {
        group = require_group_owner(tx, ctx, session).group;
        group.name = name;
        group.description = description;
        tx.group().update(group);
        // Leaving here still commits the new name and description.
        if (!members) return;
        const std::set<std::string> wanted(members->begin(), members->end());
        auto current = tx.groupMember().find_many(model::eq(&GroupMember::groupId, group.id));
        // Holds those who stay, so that the second loop adds only newcomers. With owner O and
        // members A and B, the list B, C removes A, keeps the rows of O and B, and creates one for
        // C. Rows that stay are not rewritten, so a member's role survives the update.
        std::set<std::string> kept;
        for (const auto& member : current) {
          // The owner is never removed, whatever the list says.
          if (member.studentId == group.teacherId || wanted.contains(member.studentId)) {
            kept.insert(member.studentId);
          } else {
            tx.groupMember().remove(member.id);
          }
        }
        for (const auto& id : *members) {
          if (!kept.contains(id)) tx.groupMember().create(membership(group, id, domain::GroupRole::Member));
        }
        // Counted after the removals and additions, so a full group can swap one member for
        // another: with a limit of 3, one out and one in still counts 3. A refusal here undoes the
        // whole update, the name included.
        check_size(group, tx.groupMember().count(model::eq(&GroupMember::groupId, group.id)));
      },
      model::TransactionMode::Locking);
  return http::json_response(200, group_json(services.store, group));
}

http::Response delete_group(Services& services, http::RequestContext& ctx) {
  auto session = require_session(services, ctx);
  // Everything under the group goes with it, or nothing does.
  services.store.transaction(
      [&](model::Repositories& tx) {
        const auto group = require_group_owner(tx, ctx, session).group;
        // Canvas elements are tied to a canvas and not to the group, so the canvas ids must be
        // read before the canvases are removed.
        auto canvases = tx.sharedCanvas().find_many(model::eq(&SharedCanvas::groupId, group.id));
        if (!canvases.empty()) {
          tx.canvasElement().remove_many(
              model::in(&CanvasElement::canvasId, model::pluck(canvases, &SharedCanvas::id)));
        }
        tx.sharedCanvas().remove_many(model::eq(&SharedCanvas::groupId, group.id));
        model::groupMessages(tx.database()).remove_many(model::eq(&model::GroupMessage::groupId, group.id));
        model::groupAssignments(tx.database())
            .remove_many(model::eq(&model::GroupAssignment::groupId, group.id));
        model::groupActivities(tx.database())
            .remove_many(model::eq(&model::GroupActivity::groupId, group.id));
        // Assignees hang on goals in the same way: their rows are found through the goal ids,
        // which are gone once the goals are removed.
        auto goals = model::groupGoals(tx.database()).find_many(model::eq(&model::GroupGoal::groupId, group.id));
        if (!goals.empty()) {
          model::groupGoalAssignees(tx.database())
              .remove_many(model::in(&model::GroupGoalAssignee::goalId, model::pluck(goals, &model::GroupGoal::id)));
        }
        model::groupGoals(tx.database()).remove_many(model::eq(&model::GroupGoal::groupId, group.id));
        tx.groupInvite().remove_many(model::eq(&model::GroupInvite::groupId, group.id));
        tx.groupMember().remove_many(model::eq(&GroupMember::groupId, group.id));
        // The group's own row goes last, after the rows that carry its id.
        tx.group().remove(group.id);
      },
      model::TransactionMode::Locking);
  return http::json_response(200, boost::json::object{{"success", true}});
}

}  // namespace

void register_groups(http::Router& router, Services& services) {
  router.route("/api/groups")
      .get(endpoint(services, {.log_message = "Error fetching groups:"}, list_groups))
      .post(endpoint(services, {.log_message = "Error creating group:"}, create_group));
  router.route("/api/groups/{groupId}")
      .put(endpoint(services, {.log_message = "Error updating group:"}, update_group))
      .del(endpoint(services, {.log_message = "Error deleting group:"}, delete_group));
  // Each feature under a group brings its own routes; a new one has to be called here to be
  // reached through register_groups.
  register_group_invites(router, services);
  register_group_members(router, services);
  register_group_messages(router, services);
  register_group_activities(router, services);
  register_group_goals(router, services);
  register_canvas_elements(router, services);
}

}  // namespace tavrel::api
