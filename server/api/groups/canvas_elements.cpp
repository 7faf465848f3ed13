#include "api/groups/canvas_elements.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <set>
#include <string_view>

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
// A busy canvas fills; past this it takes no more.
constexpr std::int64_t kMaxElementsPerCanvas = 5000;
constexpr double kMaxCoordinate = 100000;
constexpr std::size_t kMaxObjectIdLength = 64;
// A long stroke drawn in one go stays well below these: every element is read back with the canvas.
constexpr std::size_t kMaxPathCommands = 20000;
constexpr std::size_t kMaxPathBytes = 64000;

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
  const auto page = page_request(ctx, kDefaultPageSize);
  auto elements = services.store.canvasElement().find_many(
      paged(model::Query<CanvasElement>(model::eq(&CanvasElement::canvasId, canvas_id)),
            &CanvasElement::createdAt, model::Order::Asc, page));
  auto res = http::json_response(200, model::to_json_array(elements));
  set_next_cursor(res, page, elements, &CanvasElement::createdAt);
  return res;
}

// A freehand path's commands, checked and written back as compact JSON text: each command a letter
// the canvas draws with followed by at most six coordinates.
std::string path_commands(const JsonBody& body) {
  const auto* commands = body.array("path", kMaxPathCommands);
  if (!commands) return "[]";
  for (const auto& command : *commands) {
    const auto* parts = command.if_array();
    const bool well_formed = parts && !parts->empty() && parts->size() <= 7 && parts->front().is_string() &&
                             parts->front().get_string().size() == 1 &&
                             std::string_view("MLQCZ").find(parts->front().get_string()[0]) != std::string_view::npos &&
                             std::all_of(parts->begin() + 1, parts->end(), [](const boost::json::value& v) {
                               if (!v.is_number()) return false;
                               const double n = v.to_number<double>();
                               return std::isfinite(n) && std::abs(n) <= kMaxCoordinate;
                             });
    if (!well_formed) body.refuse_field("path", "a list of drawing commands such as [\"L\", x, y]");
  }
  auto text = boost::json::serialize(*commands);
  if (text.size() > kMaxPathBytes) refuse(413, "Path is too large (at most 64000 bytes); draw it as shorter strokes");
  return text;
}

// An element as the canvas sends it; the caller sets the canvas and the creator.
CanvasElement element_of(const JsonBody& body) {
  CanvasElement element;
  element.type = body.text("type", kMaxTypeLength).value_or("text");
  if (std::find(std::begin(kElementTypes), std::end(kElementTypes), element.type) == std::end(kElementTypes))
    body.refuse_field("type", "one of text, rectangle, circle, path");
  element.content = body.text("text", kMaxContentLength).value_or("");
  element.positionX = body.number("positionX", -kMaxCoordinate, kMaxCoordinate).value_or(0);
  element.positionY = body.number("positionY", -kMaxCoordinate, kMaxCoordinate).value_or(0);
  element.width = body.number("width", 0, kMaxSize).value_or(100);
  element.height = body.number("height", 0, kMaxSize).value_or(100);
  element.objectId = body.text("objectId", kMaxObjectIdLength);
  if (element.objectId && !looks_like_id(*element.objectId)) body.refuse_field("objectId", "an object id");
  if (element.type == "path") element.pathData = path_commands(body);
  return element;
}

// Locks the canvas for a write that a count decides: one writer at a time on SQLite; elsewhere a group
// canvas's row is locked (the community canvas has none, so parallel saves may pass the cap by a few).
void lock_canvas(model::Repositories& tx, const std::string& canvas_id) {
  tx.sharedCanvas().find_for_update(canvas_id);
}

http::Response create_element(Services& services, http::RequestContext& ctx) {
  auto session = require_session(services, ctx);
  const auto canvas_id = accessible_canvas(services, ctx, session);
  auto element = element_of(JsonBody::parse(ctx));
  element.canvasId = canvas_id;
  element.creatorId = session.user.id;
  services.store.transaction(
      [&](model::Repositories& tx) {
        lock_canvas(tx, canvas_id);
        if (tx.canvasElement().count(model::eq(&CanvasElement::canvasId, canvas_id)) >= kMaxElementsPerCanvas)
          refuse(409, "Canvas is full");
        element = tx.canvasElement().create(element);
      },
      model::TransactionMode::Locking);
  return http::json_response(201, element.to_json());
}

// The key the canvas knows a stored element by: its object id, or the row's id for elements stored
// without one.
const std::string& object_key(const CanvasElement& element) {
  return element.objectId ? *element.objectId : element.id;
}

// What changed on the canvas since its last save, in one transaction: `save` holds objects added or
// changed (each with its `objectId`; new ones go on top, in the order given), `remove` the object ids
// taken off it.
http::Response save_changes(Services& services, http::RequestContext& ctx) {
  auto session = require_session(services, ctx);
  const auto canvas_id = accessible_canvas(services, ctx, session);
  auto body = JsonBody::parse(ctx);
  std::vector<CanvasElement> saved;
  if (const auto* items = body.array("save", kMaxElementsPerCanvas)) {
    for (const auto& item : *items) {
      if (!item.is_object()) body.refuse_field("save", "a list of canvas objects");
      auto element = element_of(JsonBody(item.get_object(), Language::English));
      if (!element.objectId) body.refuse_field("save", "objects that each have an objectId");
      element.canvasId = canvas_id;
      element.creatorId = session.user.id;
      saved.push_back(std::move(element));
    }
  }
  std::set<std::string> removed;
  if (auto ids = body.id_list("remove", kMaxElementsPerCanvas, "a list of object ids")) {
    removed.insert(ids->begin(), ids->end());
  }
  services.store.transaction(
      [&](model::Repositories& tx) {
        lock_canvas(tx, canvas_id);
        std::map<std::string, CanvasElement> stored;
        for (auto& element : tx.canvasElement().find_many(model::eq(&CanvasElement::canvasId, canvas_id))) {
          std::string key = object_key(element);
          stored.emplace(std::move(key), std::move(element));
        }
        for (const auto& key : removed) {
          if (auto found = stored.find(key); found != stored.end()) {
            tx.canvasElement().remove(found->second.id);
            stored.erase(found);
          }
        }
        for (auto& element : saved) {
          auto found = stored.find(*element.objectId);
          if (found == stored.end()) {
            if (stored.size() >= static_cast<std::size_t>(kMaxElementsPerCanvas)) refuse(409, "Canvas is full");
            auto created = tx.canvasElement().create(element);
            stored.emplace(*created.objectId, std::move(created));
            continue;
          }
          // A changed object keeps its row, its place in the stacking order and its creator.
          element.id = found->second.id;
          element.creatorId = found->second.creatorId;
          element.createdAt = found->second.createdAt;
          tx.canvasElement().update(element);
          found->second = element;
        }
      },
      model::TransactionMode::Locking);
  return http::json_response(200, boost::json::object{{"saved", saved.size()}, {"removed", removed.size()}});
}

}  // namespace

void register_canvas_elements(http::Router& router, Services& services) {
  router.route("/api/groups/canvases/{canvasId}/elements")
      .get(endpoint(services, {.log_message = "Error fetching canvas elements:"}, list_elements))
      .post(endpoint(services, {.log_message = "Error creating canvas element:"}, create_element))
      .patch(endpoint(services, {.log_message = "Error saving canvas changes:"}, save_changes));
}

}  // namespace tavrel::api
