/*
 * Describes five group tables as column lists over their record types, and lets entity_json turn
 * four of the types into JSON objects. Each description is built at its first use and lives until
 * the program ends, so references to it may be kept. A column added to a record needs an entry
 * here as well as a migration that creates it.
 */
#include "model/group_records.hpp"

namespace tavrel::model {

const Table<GroupMessage>& GroupMessage::table() {
  static const Table<GroupMessage> t(
      "group_messages",
      {column("id", &GroupMessage::id), column("groupId", &GroupMessage::groupId),
       column("userId", &GroupMessage::userId), column("content", &GroupMessage::content),
       column("createdAt", &GroupMessage::createdAt)},
      &GroupMessage::createdAt);
  return t;
}

const Table<GroupAssignment>& GroupAssignment::table() {
  static const Table<GroupAssignment> t(
      "group_assignments",
      {column("id", &GroupAssignment::id), column("groupId", &GroupAssignment::groupId),
       column("quizId", &GroupAssignment::quizId), column("title", &GroupAssignment::title),
       column("courseId", &GroupAssignment::courseId), column("creatorId", &GroupAssignment::creatorId),
       column("createdAt", &GroupAssignment::createdAt)},
      &GroupAssignment::createdAt);
  return t;
}

// The field timestamp lives in the column happened_at. No creation-time member is passed as the
// last argument, since this record has no createdAt field.
const Table<GroupActivity>& GroupActivity::table() {
  static const Table<GroupActivity> t(
      "group_activities",
      {column("id", &GroupActivity::id), column("groupId", &GroupActivity::groupId),
       column("userId", &GroupActivity::userId), column("activityType", &GroupActivity::activityType),
       column("timestamp", &GroupActivity::timestamp, sql_named("happened_at"))});
  return t;
}

// The field current is stored as progress, the name the migration gives the column. Both time
// members are passed at the end, creation first and update second; both have the same type, so
// swapping them would still compile.
const Table<GroupGoal>& GroupGoal::table() {
  static const Table<GroupGoal> t(
      "group_goals",
      {column("id", &GroupGoal::id), column("groupId", &GroupGoal::groupId), column("title", &GroupGoal::title),
       column("description", &GroupGoal::description), column("target", &GroupGoal::target),
       column("current", &GroupGoal::current, sql_named("progress")), column("deadline", &GroupGoal::deadline),
       column("completedAt", &GroupGoal::completedAt), column("completedBy", &GroupGoal::completedBy),
       column("createdAt", &GroupGoal::createdAt), column("updatedAt", &GroupGoal::updatedAt)},
      &GroupGoal::createdAt, &GroupGoal::updatedAt);
  return t;
}

// A pure link row between a goal and a user, without times and without a JSON form.
const Table<GroupGoalAssignee>& GroupGoalAssignee::table() {
  static const Table<GroupGoalAssignee> t(
      "group_goal_assignees", {column("id", &GroupGoalAssignee::id), column("goalId", &GroupGoalAssignee::goalId),
                               column("userId", &GroupGoalAssignee::userId)});
  return t;
}

boost::json::object GroupMessage::to_json(boost::json::storage_ptr sp) const {
  return entity_json(*this, std::move(sp));
}
boost::json::object GroupAssignment::to_json(boost::json::storage_ptr sp) const {
  return entity_json(*this, std::move(sp));
}
boost::json::object GroupActivity::to_json(boost::json::storage_ptr sp) const {
  return entity_json(*this, std::move(sp));
}

boost::json::object GroupGoal::to_json(boost::json::storage_ptr sp) const {
  return entity_json(*this, std::move(sp));
}

}  // namespace tavrel::model
