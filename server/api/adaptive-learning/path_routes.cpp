/*
 * Answers a signed-in student's request for a learning path, built afresh from the store on each
 * call. Enrollments give the steps and their order, courses the texts, progress rows the completed
 * flag, and the knowledge map the difficulty. These are gathered into lookups by course id first,
 * then one pass over the enrollments joins them. Nothing is written back.
 */
#include "api/adaptive-learning/path_routes.hpp"

#include <unordered_map>

#include "api/common/endpoint.hpp"
#include "api/common/session_guard.hpp"
#include "domain/learning_insights.hpp"
#include "model/relations.hpp"

namespace tavrel::api {

namespace {

using model::Course;
using model::CourseEnrollment;
using model::Progress;

http::Response learning_path(Services& services, http::RequestContext& ctx) {
  auto session = require_session(services, ctx, "Unauthorized - Please log in");
  const auto& user_id = session.user.id;
  // The enrolledAt order matters: it sets the step numbers and decides which unfinished course is
  // marked as current.
  auto enrollments = services.store.courseEnrollment().find_many(
      model::Query<CourseEnrollment>(model::eq(&CourseEnrollment::studentId, user_id))
          .order_by(&CourseEnrollment::enrolledAt));
  // Fetched in one query and indexed by id, so the loop below needs no query per enrollment.
  auto courses = model::index_by_id(services.store.course().find_many(
      model::in_related(&Course::id, &CourseEnrollment::courseId, model::eq(&CourseEnrollment::studentId, user_id))));
  auto progress_rows = services.store.progress().find_many(model::Query<Progress>(
      model::eq(&Progress::userId, user_id) &&
      model::in_related(&Progress::courseId, &CourseEnrollment::courseId, model::eq(&CourseEnrollment::studentId, user_id))));
  // A later row for the same course replaces an earlier one.
  std::unordered_map<std::string, bool> completed;
  for (const auto& row : progress_rows) completed[row.courseId] = row.completed;

  // A course step's difficulty follows the student's knowledge level in it.
  std::unordered_map<std::string, std::string> difficulty;
  // Node ids are matched against course ids further down; a course without a node falls back to
  // "beginner".
  const auto knowledge = domain::knowledge_map(services.store, user_id);
  for (const auto& node : knowledge.at("knowledgeMap").as_array()) {
    const std::string level(node.at("level").as_string());
    // Folds the levels into three difficulties: "expert" and "advanced" both give "advanced", and
    // a level not named here gives "beginner".
    difficulty[std::string(node.at("id").as_string())] =
        level == "expert" || level == "advanced" ? "advanced" : level == "intermediate" ? "intermediate" : "beginner";
  }

  boost::json::array steps;
  boost::json::array completed_titles;
  bool current_taken = false;
  int completed_steps = 0;
  for (const auto& enrollment : enrollments) {
    auto course = courses.find(enrollment.courseId);
    // An enrollment whose course was not found yields no step. Step ids stay consecutive, because
    // they are numbered from the steps already pushed, not from the enrollments.
    if (course == courses.end()) continue;
    // A course without a progress row counts as not completed; contains() comes first so that
    // operator[] adds no entry for it.
    const bool done = completed.contains(course->first) && completed[course->first];
    if (done) {
      ++completed_steps;
      completed_titles.emplace_back(course->second.title);
    }
    // The first course not yet completed is where the student stands.
    const bool current = !done && !current_taken;
    // Once set, it stays set, so at most one course step is current. With courses done, open, open
    // the flags are false, true, false.
    current_taken = current_taken || current;
    steps.push_back(boost::json::object{
        {"id", "step-" + std::to_string(steps.size() + 1)},
        {"title", course->second.title},
        {"description", course->second.description && !course->second.description->empty()
                            ? *course->second.description
                            : std::string("Continue learning")},
        {"progress", done ? 100 : 0},
        {"status", done ? "completed" : "in-progress"},
        {"courseId", course->second.id},
        {"estimatedTime", 60},
        {"completed", done},
        {"current", current},
        {"difficulty", difficulty.contains(course->first) ? difficulty[course->first] : "beginner"},
        {"prerequisites", boost::json::array{}},
    });
  }
  // The closing recommendation needs at least one completed course and lists the completed titles
  // as its prerequisites. It becomes the current step only when no course step took that place,
  // that is, when every listed course is completed.
  if (completed_steps > 0) {
    steps.push_back(boost::json::object{
        {"id", "next-recommendation"},
        {"title", "Explore Advanced Topics"},
        {"description", "Based on your progress, try these advanced courses"},
        {"progress", 0},
        {"status", "recommended"},
        {"estimatedTime", 45},
        {"completed", false},
        {"current", !current_taken},
        {"difficulty", "advanced"},
        {"prerequisites", std::move(completed_titles)},
    });
  }
  // Read before steps is moved into the response. It includes the recommendation: three courses
  // with one completed give totalSteps 4 and completedSteps 1.
  const auto total = steps.size();
  return http::json_response(200, boost::json::object{{"steps", std::move(steps)},
                                                      {"totalSteps", total},
                                                      {"completedSteps", completed_steps},
                                                      {"userId", user_id}});
}

}  // namespace

void register_adaptive_learning(http::Router& router, Services& services) {
  router.route("/api/adaptive-learning/path")
      .get(endpoint(services,
                    {.log_message = "Error fetching adaptive learning path:",
                     .operation = "GET /api/adaptive-learning/path"},
                    learning_path));
}

}  // namespace tavrel::api
