#pragma once
// A teacher's invitation of a student into a course. The student is enrolled only when they accept;
// a declined invitation stays, so the same course cannot invite them again (they may still join with
// the course's code).
#include <string>

#include "model/repository.hpp"
#include "model/table.hpp"
#include "model/time.hpp"

namespace tavrel::model {

inline constexpr const char* kInvitationPending = "pending";
inline constexpr const char* kInvitationDeclined = "declined";

struct CourseInvitation {
  std::string id;
  std::string courseId;
  std::string studentId;
  std::optional<std::string> invitedBy;
  std::string status = kInvitationPending;
  Timestamp createdAt{};
  static const Table<CourseInvitation>& table();
  boost::json::object to_json(boost::json::storage_ptr sp = {}) const;
};

// `db` is the store's or a transaction's connection (Repositories::database()).
inline Repository<CourseInvitation> courseInvitations(Database& db) {
  return Repository<CourseInvitation>(db);
}

}  // namespace tavrel::model
