#pragma once
// How a teacher's students are doing, from what the store holds: practice-test scores, days with
// study activity this week against the week before, tasks of their courses that fell due, and the
// at-risk rule that turns these into a priority, a reason and a suggested action. The teacher
// screens (struggling students, risk radar, insights) read it; nothing here knows of HTTP.
//
//   auto insights = class_insights(store, teacher_courses, model::now());
//   for (auto& s : insights) if (s.risk != Risk::None) ...
#include <optional>
#include <string>
#include <vector>

#include "model/store.hpp"

namespace tavrel::analytics {

enum class Risk { None, Medium, High };

// What makes a student at risk, most pressing first in StudentInsight::signals.
enum class Signal {
  OverdueTasks,  // tasks of their courses fell due lately while the student was idle or slowing down
  ActivityDrop,  // active days this week at most half of the week before
  LowScore,      // practice-test average of the last 30 days below kLowScore
};

inline constexpr double kLowScore = 60;        // per cent
inline constexpr double kVeryLowScore = 40;    // per cent: high priority on its own
inline constexpr int kOverdueWindowDays = 14;  // tasks due longer ago no longer count
inline constexpr int kScoreWindowDays = 30;

struct StudentInsight {
  std::string id;
  std::string name;
  std::vector<std::string> courseTitles;  // the student's courses among those looked at
  std::optional<double> averageScore;     // per cent of graded questions, last 30 days; none without tests
  int testsTaken = 0;                     // graded practice tests of the last 30 days
  int activeDaysThisWeek = 0;             // days with study activity among the last 7 (today included)
  int activeDaysWeekBefore = 0;           // the 7 days before those
  std::optional<model::Timestamp> lastActive;  // the latest day with study activity
  int overdueTasks = 0;                   // tasks due in the last kOverdueWindowDays days (today excluded)
  bool activityDrop = false;
  Risk risk = Risk::None;
  std::vector<Signal> signals;

  std::string reason() const;           // Slovenian, e.g. "Zamujene naloge: 1; padec aktivnosti ..."
  std::string suggestedAction() const;  // Slovenian, what to do first
  std::string lastActivityText(model::Timestamp now) const;  // Slovenian: "danes", "včeraj", "pred 3 dnevi"
};

// One entry per STUDENT enrolled in any of `courses`, in the order of their first enrollment;
// at-risk students are those with risk != Risk::None.
std::vector<StudentInsight> class_insights(model::Repositories& store, const std::vector<model::Course>& courses,
                                           model::Timestamp now);

// Class-wide counts over the students of class_insights(), naming no one: what the insight cards and
// the AI's class analysis read.
struct ClassFigures {
  int students = 0;
  int activeThisWeek = 0;  // studied on at least one of the last 7 days
  int inactive = 0;        // studied on none of the last 14 days
  int activityDrop = 0;
  int withOverdueTasks = 0;
  int lowScore = 0;  // average below kLowScore
  int highRisk = 0;
  int mediumRisk = 0;
  std::optional<double> averageScore;  // mean of the students' averages, to one decimal; none without tests
};
ClassFigures class_figures(const std::vector<StudentInsight>& students);

// Practice-test figures of the same students per topic: the topics teachers see as hard or easy.
struct TopicFigure {
  std::string subject;
  std::string topic;
  double averageScore = 0;  // per cent of graded questions
  int attempts = 0;
};
std::vector<TopicFigure> topic_figures(model::Repositories& store, const std::vector<std::string>& student_ids,
                                       model::Timestamp now);

// "YYYY-MM-DD" of the UTC day of `t`, the form course tasks keep their due dates in.
std::string calendar_day(model::Timestamp t);

const char* risk_name(Risk risk);      // "none", "medium", "high"
const char* signal_name(Signal signal);  // "overdue-tasks", "activity-drop", "low-score"

}  // namespace tavrel::analytics
