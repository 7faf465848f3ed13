/*
 * Answers a GET for the caller's enrollments, choosing the view by role. Teachers and
 * administrators are passed on to enrollments_of_own_courses; everyone else gets the rows that
 * carry their own id as studentId. Those rows and their courses are read in two queries and joined
 * in memory, so the number of queries doesn't grow with the number of enrollments.
 */
#include "api/enrollments/enrollment_routes.hpp"

#include "api/common/endpoint.hpp"
#include "api/common/session_guard.hpp"
#include "api/enrollments/teacher_enrollments.hpp"
#include "model/relations.hpp"

namespace tavrel::api {

namespace {

using model::Course;
using model::CourseEnrollment;

http::Response list_enrollments(Services& services, http::RequestContext& ctx) {
  auto session = require_session(services, ctx, "Unauthorized - Please log in");
  if (const auto role = current_role(services, session); role == "TEACHER" || role == "ADMIN")
    return enrollments_of_own_courses(services, ctx, Staff{session, role == "ADMIN"});
  auto enrollments = services.store.courseEnrollment().find_many(
      model::Query<CourseEnrollment>(model::eq(&CourseEnrollment::studentId, session.user.id))
          .order_by(&CourseEnrollment::enrolledAt, model::Order::Desc));
  // The courses are selected through the same student condition as the enrollments, so no list of
  // ids is passed along.
  auto courses = model::index_by_id(services.store.course().find_many(
      model::in_related(&Course::id, &CourseEnrollment::courseId,
                        model::eq(&CourseEnrollment::studentId, session.user.id))));
  boost::json::array out;
  out.reserve(enrollments.size());
  for (const auto& enrollment : enrollments) {
    auto json = enrollment.to_json();
    auto it = courses.find(enrollment.courseId);
    // The two reads are separate, so a course may be absent from the map; its enrollment is then
    // still listed, with a null course.
    json["course"] =
        it == courses.end()
            ? boost::json::value(nullptr)
            : boost::json::value(model::pick(it->second.to_json(), {"id", "title", "description", "teacherId",
                                                                    "createdAt", "updatedAt"}));
    out.push_back(std::move(json));
  }
  return http::json_response(200, std::move(out));
}

}  // namespace

void register_enrollments(http::Router& router, Services& services) {
  router.route("/api/enrollments")
      .get(endpoint(services,
                    {.log_message = "Error fetching enrollments:", .operation = "GET /api/enrollments"},
                    list_enrollments));
}

}  // namespace tavrel::api
