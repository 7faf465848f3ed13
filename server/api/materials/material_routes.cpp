#include "api/materials/material_routes.hpp"

#include "api/common/answer_cache.hpp"
#include "api/common/endpoint.hpp"
#include "api/common/json_body.hpp"
#include "api/common/refusal.hpp"
#include "api/common/session_guard.hpp"
#include "api/courses/course_fields.hpp"
#include "model/relations.hpp"

namespace tavrel::api {

namespace {

using model::CourseEnrollment;
using model::Material;

http::Response list_materials(Services& services, http::RequestContext& ctx) {
  auto session = require_session(services, ctx);
  const std::string& uid = session.user.id;
  return cached_answer(services, ctx, uid, {"materials", "course_enrollments"}, [&](boost::json::storage_ptr sp) {
    // One query, so a material that matches two conditions comes back once.
    auto materials = services.store.material().find_many(
        model::Query<Material>(model::eq(&Material::studentId, uid) || model::eq(&Material::teacherId, uid) ||
                               model::in_related(&Material::courseId, &CourseEnrollment::courseId,
                                                 model::eq(&CourseEnrollment::studentId, uid)))
            .order_by(&Material::createdAt, model::Order::Desc));
    return boost::json::value(model::to_json_array(materials, sp));
  });
}

http::Response create_material(Services& services, http::RequestContext& ctx) {
  auto session = require_session(services, ctx);
  auto body = JsonBody::parse(ctx);
  Material material;
  material.title = body.required_text("title", kMaxTitleLength, "Title is required");
  material.type = "text";
  material.content = body.text("content", kMaxMaterialContentLength).value_or("");
  material.courseId = body.id("courseId");
  if (material.courseId && !services.store.course().exists(*material.courseId))
    refuse(404, "Course not found");
  material.teacherId = session.user.id;
  material.studentId = session.user.id;
  material = services.store.material().create(material);
  return http::json_response(201, material.to_json());
}

}  // namespace

void register_materials(http::Router& router, Services& services) {
  router.route("/api/materials")
      .get(endpoint(services, {.log_message = "Error fetching materials:"},
                    [&services](http::RequestContext& ctx) { return list_materials(services, ctx); }))
      .post(endpoint(services, {.log_message = "Error creating material:"},
                     [&services](http::RequestContext& ctx) { return create_material(services, ctx); }));
}

}  // namespace tavrel::api
