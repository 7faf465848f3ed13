#pragma once
// A student's progress in figures, computed from what the store holds: enrolled courses and their
// completion, graded tests, focus sessions and assigned tests. Parents read it; other views may too.
//
//   auto summary = summarize_student(store, student, model::now());
//   summary.to_json();   // the linked-student record of the parent portal
#include <optional>
#include <string>
#include <vector>

#include <boost/json/object.hpp>

#include "model/store.hpp"

namespace tavrel::analytics {

struct Activity {
  std::string id;
  std::string type;  // "test", "focus" or "enrollment"
  std::string description;
  model::Timestamp timestamp{};
  std::optional<std::string> courseName;
};

struct UpcomingAssignment {
  std::string id;
  std::string title;
  std::string courseName;
  std::optional<model::Timestamp> dueDate;  // assigned tests carry no due date yet
  std::string status;                       // "pending" or "completed"
};

struct StudentSummary {
  std::string id;
  std::string name;
  std::string email;
  std::optional<model::Timestamp> lastActive;
  int overallProgress = 0;     // per cent of enrolled courses completed, 0 without courses
  int activeCourses = 0;       // active enrollments
  int assignmentsThisWeek = 0; // tests graded in the last 7 days
  int recentAverage = 0;       // mean per cent of graded questions over the last 30 days, rounded; 0 without
  std::vector<Activity> recentActivities;  // newest first, at most kMaxActivities
  std::vector<UpcomingAssignment> upcomingAssignments;

  boost::json::object to_json() const;
};

inline constexpr std::size_t kMaxActivities = 20;

StudentSummary summarize_student(model::Repositories& store, const model::User& student, model::Timestamp now);

}  // namespace tavrel::analytics
