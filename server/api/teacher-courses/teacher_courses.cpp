#include "api/teacher-courses/teacher_courses.hpp"

#include <set>

#include "api/common/endpoint.hpp"
#include "api/common/query_params.hpp"
#include "api/common/refusal.hpp"
#include "api/common/session_guard.hpp"
#include "model/relations.hpp"

namespace tavrel::api {

namespace {

using model::Course;
using model::CourseEnrollment;

http::Response user_courses(Services& services, http::RequestContext& ctx) {
  auto session = require_session(services, ctx);
  auto user_id = single_query(ctx, "userId");
  if (!user_id) refuse(400, "Manjka userId.");
  // Callers see their own courses; administrators may ask for anyone's.
  if (*user_id != session.user.id && !services.sessions.is_admin_now(session)) {
    refuse(403, "Nimate dostopa do tečajev tega uporabnika.");
  }

  auto created = services.store.course().find_many(
      model::Query<Course>(model::eq(&Course::teacherId, *user_id)).order_by(&Course::createdAt));
  auto enrollments = services.store.courseEnrollment().find_many(
      model::Query<CourseEnrollment>(model::eq(&CourseEnrollment::studentId, *user_id))
          .order_by(&CourseEnrollment::enrolledAt));
  auto joined = model::index_by_id(services.store.course().find_many(
      model::in_related(&Course::id, &CourseEnrollment::courseId, model::eq(&CourseEnrollment::studentId, *user_id))));

  const auto created_ids = model::pluck(created, &Course::id);
  const std::set<std::string> own(created_ids.begin(), created_ids.end());
  boost::json::array out = model::to_json_array(created);
  // One entry per enrollment: a course joined twice is listed twice.
  for (const auto& enrollment : enrollments) {
    auto it = joined.find(enrollment.courseId);
    if (it == joined.end() || own.contains(enrollment.courseId)) continue;
    // The join code is for the course's teacher to share, not for its students to pass on.
    auto json = it->second.to_json();
    json.erase("joinCode");
    out.push_back(std::move(json));
  }
  return http::json_response(200, std::move(out));
}

}  // namespace

void register_teacher_courses(http::Router& router, Services& services) {
  router.route("/api/teacher-courses")
      .method_not_allowed(http::MethodNotAllowed::kSlovenian)
      .get(endpoint(services, {.error = "Napaka pri pridobivanju tečajev."}, user_courses));
}

}  // namespace tavrel::api
