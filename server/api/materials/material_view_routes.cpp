/*
 * Records that a student opened a material of a course they are enrolled in. The handler looks up
 * the material, then the enrollment, and calls record_material_view once both are found.
 */
#include "api/materials/material_view_routes.hpp"

#include "api/common/endpoint.hpp"
#include "api/common/refusal.hpp"
#include "api/common/session_guard.hpp"
#include "api/common/text_checks.hpp"
#include "domain/learning_insights.hpp"

namespace tavrel::api {

namespace {

using model::CourseEnrollment;

http::Response record_view(Services& services, http::RequestContext& ctx) {
  auto session = require_session(services, ctx);
  const auto& id = ctx.param("id");
  // A malformed id skips the store lookup and leaves material empty, so it ends in the same 404 as
  // an unknown material, one without a course, or one from a course the caller is not enrolled in.
  auto material = looks_like_id(id) ? services.store.material().find(id) : std::nullopt;
  // Only course materials of the caller's own courses count as opened; others are not theirs to see.
  const bool enrolled =
      material && material->courseId &&
      services.store.courseEnrollment().count(model::Query<CourseEnrollment>(
          model::eq(&CourseEnrollment::courseId, *material->courseId) &&
          model::eq(&CourseEnrollment::studentId, session.user.id))) > 0;
  if (!enrolled) refuse(404, "Material not found");
  const bool first = domain::record_material_view(services.store, session.user.id, material->id);
  return http::json_response(200, boost::json::object{{"recorded", first}});
}

}  // namespace

void register_material_views(http::Router& router, Services& services) {
  router.route("/api/materials/{id}/view")
      .post(endpoint(services, {.log_message = "Error recording material view:"}, record_view));
}

}  // namespace tavrel::api
