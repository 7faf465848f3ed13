#pragma once
// What a study group holds beside its members: messages, assignments and the presence record of each
// member. Reached through the free accessors below, on the store or inside a transaction.
#include <boost/json/object.hpp>

#include <optional>
#include <string>

#include "model/repository.hpp"
#include "model/table.hpp"
#include "model/time.hpp"

namespace tavrel::model {

struct GroupMessage {
  std::string id;
  std::string groupId;
  std::string userId;
  std::string content;
  Timestamp createdAt{};
  static const Table<GroupMessage>& table();
  boost::json::object to_json(boost::json::storage_ptr sp = {}) const;
};

// Work given to a group: an existing quiz, or a new task titled for a course.
struct GroupAssignment {
  std::string id;
  std::string groupId;
  std::optional<std::string> quizId;
  std::string title;
  std::optional<std::string> courseId;
  std::string creatorId;
  Timestamp createdAt{};
  static const Table<GroupAssignment>& table();
  boost::json::object to_json(boost::json::storage_ptr sp = {}) const;
};

// A member's latest presence in a group: one row per group and user, (groupId, userId) unique.
struct GroupActivity {
  std::string id;
  std::string groupId;
  std::string userId;
  std::string activityType;  // "joined", "left", "active" or "inactive"
  Timestamp timestamp{};
  static const Table<GroupActivity>& table();
  boost::json::object to_json(boost::json::storage_ptr sp = {}) const;
};

// A goal the group works towards: `current` moves towards `target` until the deadline. Its status is
// not stored (it follows from the figures and the clock); the moment it was reached is, for the feed.
struct GroupGoal {
  std::string id;
  std::string groupId;
  std::string title;
  std::string description;
  double target = 0;
  double current = 0;
  Timestamp deadline{};
  std::optional<Timestamp> completedAt;  // set when current reached target; cleared when it drops below
  std::optional<std::string> completedBy;
  Timestamp createdAt{};
  Timestamp updatedAt{};
  static const Table<GroupGoal>& table();
  boost::json::object to_json(boost::json::storage_ptr sp = {}) const;
};

// A member a goal is assigned to; (goalId, userId) unique.
struct GroupGoalAssignee {
  std::string id;
  std::string goalId;
  std::string userId;
  static const Table<GroupGoalAssignee>& table();
};

// `db` is the store's or a transaction's connection (Repositories::database()).
inline Repository<GroupMessage> groupMessages(Database& db) {
  return Repository<GroupMessage>(db);
}
inline Repository<GroupAssignment> groupAssignments(Database& db) {
  return Repository<GroupAssignment>(db);
}
inline Repository<GroupActivity> groupActivities(Database& db) {
  return Repository<GroupActivity>(db);
}

inline Repository<GroupGoal> groupGoals(Database& db) {
  return Repository<GroupGoal>(db);
}
inline Repository<GroupGoalAssignee> groupGoalAssignees(Database& db) {
  return Repository<GroupGoalAssignee>(db);
}

}  // namespace tavrel::model
