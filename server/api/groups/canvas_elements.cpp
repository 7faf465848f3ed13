#include "api/groups/canvas_elements.hpp"

#include "api/common/endpoint.hpp"
#include "api/common/json_body.hpp"
#include "api/common/refusal.hpp"
#include "api/common/session_guard.hpp"
#include "api/common/text_checks.hpp"
#include "api/groups/group_access.hpp"
#include "model/relations.hpp"

namespace tavrel::api {

namespace {

using model::CanvasElement;

constexpr std::size_t kMaxTypeLength = 50;
// Text boxes and embedded images; the request size limit applies as well.
constexpr std::size_t kMaxContentLength = 1000000;
constexpr double kMaxCoordinate = 1e9;

// The path's canvas id, once the caller has been found to have access to that canvas.
std::string accessible_canvas(Services& services, http::RequestContext& ctx, const auth::Session& caller) {
  const std::string& canvas_id = ctx.param("canvasId");
  if (!looks_like_id(canvas_id)) refuse(400, "Invalid canvasId");
  if (auto canvas = services.store.sharedCanvas().find(canvas_id)) {
    auto group = services.store.group().find(canvas->groupId);
    if (!group || !belongs_to_group(services.store, *group, caller.user.id)) refuse(403, "Forbidden");
  }
  return canvas_id;
}

http::Response list_elements(Services& services, http::RequestContext& ctx) {
  auto session = require_session(services, ctx);
  const auto canvas_id = accessible_canvas(services, ctx, session);
  auto elements = services.store.canvasElement().find_many(
      model::Query<CanvasElement>(model::eq(&CanvasElement::canvasId, canvas_id)).order_by(&CanvasElement::createdAt));
  return http::json_response(200, model::to_json_array(elements));
}

http::Response create_element(Services& services, http::RequestContext& ctx) {
  auto session = require_session(services, ctx);
  const auto canvas_id = accessible_canvas(services, ctx, session);
  auto body = JsonBody::parse(ctx);
  CanvasElement element;
  element.canvasId = canvas_id;
  element.type = body.text("type", kMaxTypeLength).value_or("text");
  element.content = body.text("text", kMaxContentLength).value_or("");
  element.positionX = body.number("positionX", -kMaxCoordinate, kMaxCoordinate).value_or(0);
  element.positionY = body.number("positionY", -kMaxCoordinate, kMaxCoordinate).value_or(0);
  element.width = body.number("width", 0, kMaxCoordinate).value_or(100);
  element.height = body.number("height", 0, kMaxCoordinate).value_or(100);
  element.creatorId = session.user.id;
  element = services.store.canvasElement().create(element);
  return http::json_response(201, element.to_json());
}

}  // namespace

void register_canvas_elements(http::Router& router, Services& services) {
  router.route("/api/groups/canvases/{canvasId}/elements")
      .get(endpoint(services, {.log_message = "Error fetching canvas elements:"},
                    [&services](http::RequestContext& ctx) { return list_elements(services, ctx); }))
      .post(endpoint(services, {.log_message = "Error creating canvas element:"},
                     [&services](http::RequestContext& ctx) { return create_element(services, ctx); }));
}

}  // namespace tavrel::api
