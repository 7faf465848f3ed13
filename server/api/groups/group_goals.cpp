/*
 * Serves a group's goals: numeric targets with a deadline, assignees and a completion mark.
 * Creating and updating read the body into a GoalChange, then in one locking transaction find the
 * caller's role through the group guard, apply the change, store the goal and replace its
 * assignees. goals_json builds the answers and works out the status at read time instead of
 * storing it. The guard must run first in the transaction, since it takes the lock on the group's
 * row that the later checks of its people depend on.
 */
#include "api/groups/group_goals.hpp"

#include <algorithm>
#include <set>

#include "api/common/endpoint.hpp"
#include "api/common/json_body.hpp"
#include "api/common/refusal.hpp"
#include "api/common/session_guard.hpp"
#include "api/common/text_checks.hpp"
#include "api/courses/course_fields.hpp"
#include "api/groups/group_guard.hpp"
#include "model/group_records.hpp"
#include "model/relations.hpp"

namespace tavrel::api {

namespace {

namespace json = boost::json;
using model::GroupGoal;
using model::GroupGoalAssignee;
using model::GroupMember;

constexpr std::size_t kMaxAssignees = 500;
constexpr double kMaxFigure = 1e9;

// The one rule for a goal's status, applied whenever a goal is read.
std::string_view status_of(const GroupGoal& goal, model::Timestamp now) {
  // Completion is tested before the deadline, so a goal at 10 of 10 stays completed after its
  // deadline passes, while one at 9 of 10 turns overdue.
  if (goal.current >= goal.target) return "completed";
  if (goal.deadline < now) return "overdue";
  return "active";
}

// Who is in the group: its teacher and its members.
std::set<std::string> people_of(model::Repositories& store, const model::Group& group) {
  std::set<std::string> people{group.teacherId};
  for (auto& member : store.groupMember().find_many(model::eq(&GroupMember::groupId, group.id)))
    people.insert(std::move(member.studentId));
  return people;
}

// Goals as the workspace reads them: the row, `assignedTo` (the assignees still in the group) and `status`.
json::array goals_json(model::Repositories& store, const model::Group& group, const std::vector<GroupGoal>& goals) {
  json::array out;
  if (goals.empty()) return out;
  // The assignees of all the goals come in one query and are grouped by goal; a goal without any
  // gets an empty list from the lookup by key below.
  auto assignees = model::group_by(
      model::groupGoalAssignees(store.database())
          .find_many(model::in(&GroupGoalAssignee::goalId, model::pluck(goals, &GroupGoal::id))),
      &GroupGoalAssignee::goalId);
  // The people and the time are taken once, so all goals in one answer are judged against the same
  // membership and moment.
  const auto people = people_of(store, group);
  const auto now = model::now();
  for (const auto& goal : goals) {
    auto entry = goal.to_json();
    json::array assigned;
    for (const auto& assignee : assignees[goal.id]) {
      // Only skips the row of someone no longer in the group, without deleting it, so reading
      // goals changes nothing.
      if (people.contains(assignee.userId)) assigned.emplace_back(assignee.userId);
    }
    entry["assignedTo"] = std::move(assigned);
    entry["status"] = status_of(goal, now);
    out.push_back(std::move(entry));
  }
  return out;
}

// The fields a request sets; each is absent when the body leaves it out (0 and "" are values here).
struct GoalChange {
  std::optional<std::string> title;
  std::optional<std::string> description;
  std::optional<double> target;
  std::optional<double> current;
  std::optional<model::Timestamp> deadline;
  std::optional<std::vector<std::string>> assignedTo;

  // True when the change names anything besides current, the one field a plain assignee may send.
  // It tests presence, not value: an empty description or an empty assignedTo list still counts.
  bool beyond_progress() const { return title || description || target || deadline || assignedTo; }
};

GoalChange read_change(const JsonBody& body) {
  GoalChange change;
  change.title = body.trimmed_text("title", kMaxTitleLength);
  change.description = body.text("description", kMaxGroupDescriptionLength);
  change.target = body.number("target", 0, kMaxFigure);
  // The range starts at 0, so 0 is refused separately: with that target, any current from 0 up
  // would already count as completed.
  if (change.target && *change.target <= 0) body.refuse_field("target", "a number above 0, at most 1e9");
  change.current = body.number("current", 0, kMaxFigure);
  if (auto deadline = body.text("deadline", 40)) {
    // Text that does not parse leaves the deadline empty, which would look the same as a field not
    // sent, so it is refused here.
    change.deadline = model::parse_iso8601(*deadline);
    if (!change.deadline) body.refuse_field("deadline", "an ISO 8601 date-time");
  }
  change.assignedTo = body.id_list("assignedTo", kMaxAssignees, "a list of user ids");
  return change;
}

void require_manager(const GroupCaller& caller) {
  if (!domain::manages_members(caller.role)) refuse(403, "Only the group's owner and moderators manage its goals");
}

// Applies the change; a goal that reaches its target is marked completed by `user`, one that falls
// back below it loses the mark.
void apply(const GoalChange& change, GroupGoal& goal, const std::string& user) {
  if (change.title) goal.title = *change.title;
  if (change.description) goal.description = *change.description;
  if (change.target) goal.target = *change.target;
  if (change.current) goal.current = *change.current;
  if (change.deadline) goal.deadline = *change.deadline;
  // Compares the merged figures, so changing the target alone can set or clear the mark: with
  // current at 8, lowering the target from 10 to 8 completes the goal, and raising it to 12
  // reopens it.
  if (goal.current < goal.target) {
    goal.completedAt.reset();
    goal.completedBy.reset();
  } else if (!goal.completedAt) {
    // Reached only when there is no mark yet, so later edits of a finished goal keep the first
    // time and user.
    goal.completedAt = model::now();
    goal.completedBy = user;
  }
}

// Replaces the goal's assignees when the change names them; each must be in the group.
void assign(model::Repositories& tx, const model::Group& group, const GroupGoal& goal, const GoalChange& change) {
  // An absent list leaves the assignees alone; an empty one passes the check below and removes
  // them all.
  if (!change.assignedTo) return;
  const auto people = people_of(tx, group);
  // Checks all the ids before any old row is removed; the teacher counts as one of the people, so
  // may be assigned too.
  for (const auto& id : *change.assignedTo) {
    if (!people.contains(id)) refuse(400, "Every assignee must be a member of the group");
  }
  auto assignees = model::groupGoalAssignees(tx.database());
  assignees.remove_many(model::eq(&GroupGoalAssignee::goalId, goal.id));
  for (const auto& id : *change.assignedTo) assignees.create({.goalId = goal.id, .userId = id});
}

GroupGoal goal_in(model::Repositories& tx, const model::Group& group, const std::string& goal_id) {
  if (!looks_like_id(goal_id)) refuse(400, "Invalid goalId");
  // Matches on the group as well as the id, so a goal of another group gives 404 instead of being
  // reachable through this path.
  auto goal = model::groupGoals(tx.database())
                  .find_first(model::eq(&GroupGoal::id, goal_id) && model::eq(&GroupGoal::groupId, group.id));
  if (!goal) refuse(404, "Goal not found");
  return std::move(*goal);
}

http::Response list_goals(Services& services, http::RequestContext& ctx) {
  auto session = require_session(services, ctx);
  const auto group = require_group_member(services.store, ctx, session).group;
  auto goals = model::groupGoals(services.store.database())
                   .find_many(model::Query<GroupGoal>(model::eq(&GroupGoal::groupId, group.id))
                                  .order_by(&GroupGoal::createdAt));
  return http::json_response(200, goals_json(services.store, group, goals));
}

http::Response create_goal(Services& services, http::RequestContext& ctx) {
  auto session = require_session(services, ctx);
  auto body = JsonBody::parse_strict(ctx);
  const auto change = read_change(body);
  // These three are optional in GoalChange because an update may leave them out; a new goal needs
  // them, while current may still be absent.
  if (!change.title) refuse_invalid("title is required");
  if (!change.target) refuse_invalid("target is required");
  if (!change.deadline) refuse_invalid("deadline is required");
  json::value answer;
  // The group's row stays locked while its people are checked against the assignees.
  services.store.transaction(
      [&](model::Repositories& tx) {
        const auto caller = require_group_member(tx, ctx, session);
        require_manager(caller);
        GroupGoal goal;
        goal.groupId = caller.group.id;
        apply(change, goal, session.user.id);
        // The stored goal is taken back before assign runs, which needs the goal's id for its
        // assignee rows.
        goal = model::groupGoals(tx.database()).create(goal);
        assign(tx, caller.group, goal, change);
        // Built inside the transaction, so the answer shows the assignees just written.
        answer = goals_json(tx, caller.group, {goal}).at(0);
      },
      model::TransactionMode::Locking);
  return http::json_response(201, std::move(answer));
}

http::Response update_goal(Services& services, http::RequestContext& ctx) {
  auto session = require_session(services, ctx);
  auto body = JsonBody::parse_strict(ctx);
  const auto change = read_change(body);
  json::value answer;
  services.store.transaction(
      [&](model::Repositories& tx) {
        const auto caller = require_group_member(tx, ctx, session);
        auto goal = goal_in(tx, caller.group, ctx.param("goalId"));
        if (!domain::manages_members(caller.role)) {
          // An assignee moves the progress, and only that.
          const bool assigned = model::groupGoalAssignees(tx.database())
                                    .count(model::eq(&GroupGoalAssignee::goalId, goal.id) &&
                                           model::eq(&GroupGoalAssignee::userId, session.user.id)) > 0;
          // Refuses whenever it is reached, as the role was found above not to manage members; it
          // gives the same 403 message as creating and deleting do.
          if (!assigned) require_manager(caller);
          // A request that sends current and title together is refused whole, not applied in part.
          if (change.beyond_progress()) refuse(403, "Only the group's owner and moderators edit a goal");
        }
        apply(change, goal, session.user.id);
        model::groupGoals(tx.database()).update(goal);
        assign(tx, caller.group, goal, change);
        answer = goals_json(tx, caller.group, {goal}).at(0);
      },
      model::TransactionMode::Locking);
  return http::json_response(200, std::move(answer));
}

http::Response delete_goal(Services& services, http::RequestContext& ctx) {
  auto session = require_session(services, ctx);
  services.store.transaction(
      [&](model::Repositories& tx) {
        const auto caller = require_group_member(tx, ctx, session);
        require_manager(caller);
        const auto goal = goal_in(tx, caller.group, ctx.param("goalId"));
        // The assignee rows go first, so none is left pointing at a removed goal.
        model::groupGoalAssignees(tx.database()).remove_many(model::eq(&GroupGoalAssignee::goalId, goal.id));
        model::groupGoals(tx.database()).remove(goal.id);
      },
      model::TransactionMode::Locking);
  return http::json_response(200, json::object{{"success", true}});
}

}  // namespace

void register_group_goals(http::Router& router, Services& services) {
  router.route("/api/groups/{groupId}/goals")
      .get(endpoint(services, {.log_message = "Error fetching group goals:"}, list_goals))
      .post(endpoint(services, {.log_message = "Error creating group goal:"}, create_goal));
  router.route("/api/groups/{groupId}/goals/{goalId}")
      .put(endpoint(services, {.log_message = "Error updating group goal:"}, update_goal))
      .del(endpoint(services, {.log_message = "Error deleting group goal:"}, delete_goal));
}

}  // namespace tavrel::api
