/*
 * Lists, creates and bulk-imports materials. Both writing handlers take the session, read the body
 * into drafts, check the caller's rights on the named course, and store last, so a refusal on
 * rights comes before the first stored row. The list instead builds its access rule into the query
 * and goes through cached_answer.
 */
#include "api/materials/material_routes.hpp"

#include <set>

#include "api/common/answer_cache.hpp"
#include "api/common/endpoint.hpp"
#include "api/common/json_body.hpp"
#include "api/common/query_params.hpp"
#include "api/common/refusal.hpp"
#include "api/common/session_guard.hpp"
#include "api/curriculum/topic_access.hpp"
#include "api/materials/material_access.hpp"
#include "api/materials/material_draft.hpp"
#include "model/material_search.hpp"
#include "model/relations.hpp"

namespace tavrel::api {

namespace {

using model::Material;

http::Response list_materials(Services& services, http::RequestContext& ctx) {
  auto session = require_session(services, ctx);
  const std::string& uid = session.user.id;
  const auto term = search_query(ctx);
  return cached_answer(
      services, ctx, uid + "\n" + term.value_or(""), {"materials", "course_enrollments", "courses"},
      [&](boost::json::storage_ptr sp) {
        // One query, so a material that matches two conditions comes back once: the caller's own, those
        // of the courses they are enrolled in, and those of the courses they teach.
        model::Query<Material> query(model::readable_materials(uid));
        if (auto course_id = single_query(ctx, "courseId")) query.where(model::eq(&Material::courseId, *course_id));
        // The OR is passed as one condition, so a match in title or content counts, but not
        // outside what uid may read.
        if (term) query.where(model::contains(&Material::title, *term) || model::contains(&Material::content, *term));
        auto materials = services.store.material().find_many(query.order_by(&Material::createdAt, model::Order::Desc));
        return boost::json::value(model::to_json_array(materials, sp));
      });
}

http::Response create_material(Services& services, http::RequestContext& ctx) {
  auto session = require_session(services, ctx);
  auto draft = read_material_draft(ctx);
  // Both ids come from the request, so each one present is checked before save_material; a draft
  // with neither skips both checks.
  if (draft.courseId) require_course_teacher(services, session, *draft.courseId);
  if (draft.topicId) require_own_topic(services.store.database(), session.user.id, *draft.topicId);
  Material material;
  material.teacherId = session.user.id;
  material.studentId = session.user.id;
  material = save_material(services, std::move(draft), std::move(material), session.user.id);
  return http::json_response(201, material.to_json());
}

// Every item or none: items are read by their named fields only, each course is checked against the
// caller's rights, and the materials are stored in one transaction. A refusal names the item (from 1).
http::Response import_materials(Services& services, http::RequestContext& ctx) {
  auto session = require_session(services, ctx);
  const auto body = ctx.json_body();
  // A missing body becomes a null pointer, which read_material_batch answers with 400, just like a
  // body that is not an array.
  auto drafts = read_material_batch(body ? &*body : nullptr);
  std::set<std::string> checked_courses;
  for (std::size_t i = 0; i < drafts.size(); ++i) {
    const auto& course_id = drafts[i].courseId;
    // insert reports false for a course seen before, so 500 items of one course cost one rights
    // check. If items 1 and 3 share a refused course, the refusal names item 1.
    if (!course_id || !checked_courses.insert(*course_id).second) continue;
    try {
      require_course_teacher(services, session, *course_id);
    } catch (const Refusal& refusal) {
      refuse_batch_item(i, refusal);
    }
  }
  boost::json::array created;
  // The rows go through tx, not services.store, so that they belong to the transaction. An
  // exception from a create leaves the lambda, and the 201 below is not reached.
  services.store.transaction([&](model::Repositories& tx) {
    for (auto& draft : drafts) {
      Material material;
      material.teacherId = session.user.id;
      material.studentId = session.user.id;
      take_draft_fields(draft, material);
      created.push_back(tx.material().create(material).to_json());
    }
  });
  // The count is taken before the move: a braced list is evaluated left to right, so created is
  // still full when size() runs.
  return http::json_response(
      201, boost::json::object{{"created", created.size()}, {"materials", std::move(created)}});
}

}  // namespace

void register_materials(http::Router& router, Services& services) {
  router.route("/api/materials")
      .takes_files()
      .get(endpoint(services, {.log_message = "Error fetching materials:"}, list_materials))
      .post(endpoint(services, {.log_message = "Error creating material:"}, create_material));
  router.route("/api/materials/bulk")
      .post(endpoint(services, {.log_message = "Error importing materials:"}, import_materials));
}

}  // namespace tavrel::api
