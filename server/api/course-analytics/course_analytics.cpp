/*
 * Answers one GET route with figures drawn from a course's enrolment rows. The handler demands a
 * session, resolves the course from the query for that session, and uses the resulting id for both
 * store reads. Registration wraps the handler in endpoint() together with its error text.
 */
#include "api/course-analytics/course_analytics.hpp"

#include "api/common/endpoint.hpp"
#include "api/common/session_guard.hpp"
#include "api/courses/course_access.hpp"

namespace tavrel::api {

namespace {

using model::CourseEnrollment;

http::Response course_analytics(Services& services, http::RequestContext& ctx) {
  auto session = require_session(services, ctx);
  auto course = readable_course_from_query(services, ctx, session);
  const auto of_course = model::eq(&CourseEnrollment::courseId, course.id);
  const auto members = services.store.courseEnrollment().count(of_course);
  // topMember is the first row in enrolledAt order, not a ranking by result; a course without
  // enrolments answers null.
  auto first = services.store.courseEnrollment().find_first(
      model::Query<CourseEnrollment>(of_course).order_by(&CourseEnrollment::enrolledAt));
  // The store keeps no per-member results, so the averages are 0.
  return http::json_response(
      200, boost::json::object{
               {"memberCount", members},
               {"avgCompletedTasks", 0},
               {"avgScore", 0},
               {"topMember", first ? boost::json::value(first->studentId) : boost::json::value()}});
}

}  // namespace

void register_course_analytics(http::Router& router, Services& services) {
  router.route("/api/course-analytics")
      .method_not_allowed(http::MethodNotAllowed::kSlovenian)
      .get(endpoint(services, {.error = "Napaka pri analitiki."}, course_analytics));
}

}  // namespace tavrel::api
