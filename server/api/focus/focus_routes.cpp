#include "api/focus/focus_routes.hpp"

#include "api/common/endpoint.hpp"
#include "api/common/json_body.hpp"
#include "api/common/session_guard.hpp"
#include "model/relations.hpp"

namespace tavrel::api {

namespace {

using model::FocusSession;

// A week in minutes: longer sessions are not real ones.
constexpr std::int64_t kMaxDurationMinutes = 7 * 24 * 60;

http::Response list_sessions(Services& services, http::RequestContext& ctx) {
  auto session = require_session(services, ctx);
  auto rows = services.store.focusSession().find_many(
      model::Query<FocusSession>(model::eq(&FocusSession::userId, session.user.id))
          .order_by(&FocusSession::createdAt, model::Order::Desc));
  return http::json_response(200, model::to_json_array(rows));
}

http::Response create_session(Services& services, http::RequestContext& ctx) {
  auto session = require_session(services, ctx);
  auto body = JsonBody::parse(ctx);
  FocusSession row;
  row.userId = session.user.id;
  row.duration = static_cast<int>(body.integer("duration", 1, kMaxDurationMinutes).value_or(25));
  // Any value that counts as true turns music on.
  row.musicType = body.field("music").missing() ? "disabled" : "enabled";
  row.pomodoroCycles = 1;
  row.completedAt = model::now();  // a session is recorded when it ends
  row = services.store.focusSession().create(row);
  return http::json_response(201, row.to_json());
}

}  // namespace

void register_focus(http::Router& router, Services& services) {
  router.route("/api/focus/sessions")
      .get(endpoint(services, {.log_message = "Error fetching focus sessions:"},
                    [&services](http::RequestContext& ctx) { return list_sessions(services, ctx); }))
      .post(endpoint(services, {.log_message = "Error creating focus session:"},
                     [&services](http::RequestContext& ctx) { return create_session(services, ctx); }));
}

}  // namespace tavrel::api
