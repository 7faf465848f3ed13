#include "api/focus/focus_routes.hpp"

#include "api/common/endpoint.hpp"
#include "api/common/json_body.hpp"
#include "api/common/refusal.hpp"
#include "api/common/repeatable_action.hpp"
#include "api/common/text_checks.hpp"
#include "api/common/session_guard.hpp"
#include "api/focus/music_loops.hpp"
#include "domain/study_activity.hpp"
#include "model/relations.hpp"

namespace tavrel::api {

namespace {

using model::FocusSession;

// A week in minutes: longer sessions are not real ones.
constexpr std::int64_t kMaxDurationMinutes = 7 * 24 * 60;
constexpr std::int64_t kMaxCycles = 1000;

http::Response list_sessions(Services& services, http::RequestContext& ctx) {
  auto session = require_session(services, ctx);
  auto rows = services.store.focusSession().find_many(
      model::Query<FocusSession>(model::eq(&FocusSession::userId, session.user.id))
          .order_by(&FocusSession::createdAt, model::Order::Desc));
  return http::json_response(200, model::to_json_array(rows));
}

http::Response create_session(Services& services, http::RequestContext& ctx) {
  auto session = require_session(services, ctx);
  // A body that is not a JSON object takes the endpoint's 500 answer.
  auto parsed = ctx.json_body();
  if (!parsed || !parsed->is_object()) throw MalformedBody();
  const auto body = JsonBody::strict(std::move(parsed->as_object()));
  FocusSession row;
  row.userId = session.user.id;
  // A missing length takes the default; 0 counts as missing.
  const auto duration = body.integer("duration", 0, kMaxDurationMinutes);
  row.duration = static_cast<int>(duration && *duration != 0 ? *duration : 25);
  if (const auto* type = body.object().if_contains("musicType"); type && !type->is_null()) {
    if (!type->is_string() || !is_music_type(type->get_string())) {
      refuse_invalid("musicType must be one of lofi, classical, ambient, nature, electronic");
    }
    row.musicType = std::string(type->get_string());
  } else {
    // Older callers send `music`: any value that counts as true turns music on.
    const auto* music = body.object().if_contains("music");
    row.musicType = music && !is_false_like(*music) ? "enabled" : "disabled";
  }
  row.pomodoroCycles = static_cast<int>(body.integer("pomodoroCycles", 1, kMaxCycles).value_or(1));
  row.completedAt = model::now();  // a session is recorded when it ends
  // The session and the day's points are written together: one without the other would show a
  // session that earned nothing, or points for a session that is not there.
  return record_once(
      services.store, ctx, session.user.id,
      [&](model::Repositories& tx) {
        row = tx.focusSession().create(row);
        domain::record_study_action(tx, session.user.id, domain::StudyAction::FocusSession, row.duration,
                                    *row.completedAt);
      },
      [&] { return http::json_response(201, row.to_json()); });
}

}  // namespace

void register_focus(http::Router& router, Services& services) {
  router.route("/api/focus/sessions")
      .get(endpoint(services, {.log_message = "Error fetching focus sessions:"}, list_sessions))
      .post(endpoint(services, {.log_message = "Error creating focus session:"}, create_session));
}

}  // namespace tavrel::api
