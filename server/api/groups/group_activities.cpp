/*
 * Keeps one presence row per user and group, and serves those rows with the user's id and name
 * attached. A report is checked for its fields, the group and the caller's role, then written by
 * updating the row, or by creating it when there is none. The list and the answer to a report both
 * go through activities_json, so they have the same shape. The write runs without a transaction
 * and relies on the store raising UniqueViolation when two first reports collide.
 */
#include "api/groups/group_activities.hpp"

#include "api/common/endpoint.hpp"
#include "api/common/json_body.hpp"
#include "api/common/refusal.hpp"
#include "api/common/session_guard.hpp"
#include "api/groups/group_guard.hpp"
#include "model/group_records.hpp"
#include "model/relations.hpp"

namespace tavrel::api {

namespace {

namespace json = boost::json;
using model::GroupActivity;

bool is_activity_type(std::string_view type) {
  return type == "joined" || type == "left" || type == "active" || type == "inactive";
}

json::array activities_json(model::Repositories& store, const std::vector<GroupActivity>& activities) {
  // One query fetches the users of all the rows, rather than one query per row.
  auto users = model::index_by_id(
      store.user().find_many(model::in(&model::User::id, model::pluck(activities, &GroupActivity::userId))));
  json::array out;
  for (const auto& activity : activities) {
    auto entry = activity.to_json();
    auto user = users.find(activity.userId);
    // A row whose user is not found still appears, with its userId as the id and a null name.
    entry["user"] = user == users.end() ? json::object{{"id", activity.userId}, {"name", nullptr}}
                                        : model::pick(user->second.to_json(), {"id", "name"});
    out.push_back(std::move(entry));
  }
  return out;
}

http::Response list_activities(Services& services, http::RequestContext& ctx) {
  auto session = require_session(services, ctx);
  const auto group = require_group_member(services.store, ctx, session).group;
  // One row per member, so the list is as long as the group, newest first.
  auto activities = model::groupActivities(services.store.database())
                        .find_many(model::Query<GroupActivity>(model::eq(&GroupActivity::groupId, group.id))
                                       .order_by(&GroupActivity::timestamp, model::Order::Desc));
  return http::json_response(200, activities_json(services.store, activities));
}

http::Response record_activity(Services& services, http::RequestContext& ctx) {
  auto session = require_session(services, ctx);
  auto body = JsonBody::parse(ctx);
  const auto group_id = body.id("groupId");
  if (!group_id) refuse(400, "groupId is required");
  const auto type = body.required_text("activityType", 20, "activityType is required");
  if (!is_activity_type(type)) body.refuse_field("activityType", "one of joined, left, active, inactive");
  auto group = services.store.group().find(*group_id);
  if (!group) refuse(404, "Group not found");
  // The group comes from the body here, not the path, so the role is looked up directly instead of
  // through require_group_member.
  if (!domain::role_of(services.store, *group, session.user.id)) refuse(403, "Forbidden");
  GroupActivity fresh;
  fresh.groupId = group->id;
  fresh.userId = session.user.id;
  fresh.activityType = type;
  fresh.timestamp = model::now();
  // One row per member and group: the latest report replaces the one before.
  auto activities = model::groupActivities(services.store.database());
  const auto mine =
      model::eq(&GroupActivity::groupId, group->id) && model::eq(&GroupActivity::userId, session.user.id);
  const std::vector<model::Assignment<GroupActivity>> change{
      model::set(&GroupActivity::activityType, type), model::set(&GroupActivity::timestamp, fresh.timestamp)};
  // Update first, as a user who has reported before already has a row; zero rows changed means
  // there is none yet.
  if (activities.update_where(change, mine) == 0) {
    try {
      activities.create(fresh);
    } catch (const model::UniqueViolation&) {
      activities.update_where(change, mine);  // a parallel report made the row first
    }
  }
  // Reads the row back because update_where changes the stored row and leaves fresh as built here;
  // fresh itself answers if the row is gone by now.
  fresh = activities.find_first(mine).value_or(fresh);
  return http::json_response(201, activities_json(services.store, {fresh}).front());
}

}  // namespace

void register_group_activities(http::Router& router, Services& services) {
  router.route("/api/groups/{groupId}/activities")
      .get(endpoint(services, {.log_message = "Error fetching group activities:"}, list_activities));
  router.route("/api/groups/activities")
      .post(endpoint(services, {.log_message = "Error recording group activity:"}, record_activity));
}

}  // namespace tavrel::api
