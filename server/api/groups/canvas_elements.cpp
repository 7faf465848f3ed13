#include "api/groups/canvas_elements.hpp"

#include <algorithm>
#include <iterator>

#include "api/common/endpoint.hpp"
#include "api/common/json_body.hpp"
#include "api/common/page.hpp"
#include "api/common/refusal.hpp"
#include "api/common/session_guard.hpp"
#include "api/common/text_checks.hpp"
#include "domain/group_access.hpp"
#include "model/relations.hpp"

namespace tavrel::api {

namespace {

using model::CanvasElement;

constexpr std::size_t kMaxTypeLength = 50;
// Text boxes; the request size limit applies as well.
constexpr std::size_t kMaxContentLength = 20000;
// The kinds of object the canvas draws.
constexpr std::string_view kElementTypes[] = {"text", "rectangle", "circle", "path"};
// The surface is 1200 x 800; an object may lie beyond it, but not absurdly far or large.
constexpr double kMaxSize = 10000;
// Every save adds the whole drawing again, so a busy canvas fills; past this it takes no more.
constexpr std::int64_t kMaxElementsPerCanvas = 5000;
constexpr double kMaxCoordinate = 100000;

// The path's canvas id, once the caller has been found to have access to that canvas.
std::string accessible_canvas(Services& services, http::RequestContext& ctx, const auth::Session& caller) {
  const std::string& canvas_id = ctx.param("canvasId");
  if (!looks_like_id(canvas_id)) refuse(400, "Invalid canvasId");
  if (!domain::may_use_canvas(services.store, canvas_id, caller.user.id)) refuse(403, "Forbidden");
  return canvas_id;
}

http::Response list_elements(Services& services, http::RequestContext& ctx) {
  auto session = require_session(services, ctx);
  const auto canvas_id = accessible_canvas(services, ctx, session);
  const auto page = page_request(ctx);
  auto elements = services.store.canvasElement().find_many(
      paged(model::Query<CanvasElement>(model::eq(&CanvasElement::canvasId, canvas_id)),
            &CanvasElement::createdAt, model::Order::Asc, page));
  auto res = http::json_response(200, model::to_json_array(elements));
  set_next_cursor(res, page, elements, &CanvasElement::createdAt);
  return res;
}

http::Response create_element(Services& services, http::RequestContext& ctx) {
  auto session = require_session(services, ctx);
  const auto canvas_id = accessible_canvas(services, ctx, session);
  auto body = JsonBody::parse(ctx);
  CanvasElement element;
  element.canvasId = canvas_id;
  element.type = body.text("type", kMaxTypeLength).value_or("text");
  if (std::find(std::begin(kElementTypes), std::end(kElementTypes), element.type) == std::end(kElementTypes))
    body.refuse_field("type", "one of text, rectangle, circle, path");
  element.content = body.text("text", kMaxContentLength).value_or("");
  element.positionX = body.number("positionX", -kMaxCoordinate, kMaxCoordinate).value_or(0);
  element.positionY = body.number("positionY", -kMaxCoordinate, kMaxCoordinate).value_or(0);
  element.width = body.number("width", 0, kMaxSize).value_or(100);
  element.height = body.number("height", 0, kMaxSize).value_or(100);
  element.creatorId = session.user.id;
  // The count decides the insert: one writer at a time on SQLite; elsewhere a group canvas's row is
  // locked (the community canvas has none, so parallel saves may pass the cap by a few).
  services.store.transaction(
      [&](model::Repositories& tx) {
        tx.sharedCanvas().find_for_update(canvas_id);
        if (tx.canvasElement().count(model::eq(&CanvasElement::canvasId, canvas_id)) >= kMaxElementsPerCanvas)
          refuse(409, "Canvas is full");
        element = tx.canvasElement().create(element);
      },
      model::TransactionMode::Locking);
  return http::json_response(201, element.to_json());
}

}  // namespace

void register_canvas_elements(http::Router& router, Services& services) {
  router.route("/api/groups/canvases/{canvasId}/elements")
      .get(endpoint(services, {.log_message = "Error fetching canvas elements:"}, list_elements))
      .post(endpoint(services, {.log_message = "Error creating canvas element:"}, create_element));
}

}  // namespace tavrel::api
