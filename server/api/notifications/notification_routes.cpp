/*
 * Lets a user list, mark and delete their own notifications. Ownership is part of the queries: the
 * single-row handlers go through own_notification before they change or remove a row, and the list
 * and bulk handlers filter on the session's user id. No handler takes a user id from the request.
 */
#include "api/notifications/notification_routes.hpp"

#include "api/common/endpoint.hpp"
#include "api/common/refusal.hpp"
#include "api/common/session_guard.hpp"
#include "api/common/text_checks.hpp"
#include "model/relations.hpp"

namespace tavrel::api {

namespace {

using model::eq;
using model::Notification;
using model::Query;

constexpr int kListed = 50;

// The caller's notification named in the path; 404 for anyone else's.
Notification own_notification(Services& services, http::RequestContext& ctx, const std::string& user_id) {
  // A malformed id is refused before the store is asked, with the same text as a missing row, so
  // the answer does not show whether another user's notification exists.
  const std::string& id = ctx.param("id");
  if (!looks_like_id(id)) refuse(404, "Notification not found");
  auto row = services.store.notification().find_first(
      Query<Notification>(eq(&Notification::id, id) && eq(&Notification::userId, user_id)));
  if (!row) refuse(404, "Notification not found");
  return std::move(*row);
}

http::Response list_notifications(Services& services, http::RequestContext& ctx) {
  auto session = require_session(services, ctx);
  auto rows =
      services.store.notification().find_many(Query<Notification>(eq(&Notification::userId, session.user.id))
                                                  .order_by(&Notification::createdAt, model::Order::Desc)
                                                  .limit(kListed));
  return http::json_response(200, model::to_json_array(rows));
}

http::Response mark_read(Services& services, http::RequestContext& ctx) {
  auto session = require_session(services, ctx);
  auto row = own_notification(services, ctx, session.user.id);
  row.read = true;
  // The row is written and returned even if it was read already, so repeating the request gives
  // the same state.
  services.store.notification().update(row);
  return http::json_response(200, row.to_json());
}

http::Response mark_all_read(Services& services, http::RequestContext& ctx) {
  auto session = require_session(services, ctx);
  int changed = 0;
  // Finding and updating the rows share one transaction through tx. Rows already read are filtered
  // out, so with 5 notifications of which 2 are unread the answer is updated: 2, and a repeat
  // gives 0 unless new ones arrived.
  services.store.transaction([&](model::Repositories& tx) {
    for (auto& row : tx.notification().find_many(Query<Notification>(
             eq(&Notification::userId, session.user.id) && eq(&Notification::read, false)))) {
      row.read = true;
      tx.notification().update(row);
      ++changed;
    }
  });
  return http::json_response(200, boost::json::object{{"updated", changed}});
}

http::Response remove_one(Services& services, http::RequestContext& ctx) {
  auto session = require_session(services, ctx);
  auto row = own_notification(services, ctx, session.user.id);
  // own_notification has thrown a 404 by now if the row is not the caller's, so removing by id
  // alone is enough here.
  services.store.notification().remove(row.id);
  return http::json_response(200, boost::json::object{{"message", "Notification removed"}});
}

http::Response clear(Services& services, http::RequestContext& ctx) {
  auto session = require_session(services, ctx);
  // Removes read and unread rows alike, including those beyond the 50 that the list shows.
  const auto removed = services.store.notification().remove_many(
      Query<Notification>(eq(&Notification::userId, session.user.id)));
  return http::json_response(200, boost::json::object{{"removed", removed}});
}

}  // namespace

void register_notifications(http::Router& router, Services& services) {
  router.route("/api/notifications")
      .get(endpoint(services, {.log_message = "Error fetching notifications:"}, list_notifications))
      .del(endpoint(services, {.log_message = "Error clearing notifications:"}, clear));
  router.route("/api/notifications/read-all")
      .post(endpoint(services, {.log_message = "Error updating notifications:"}, mark_all_read));
  router.route("/api/notifications/{id}/read")
      .post(endpoint(services, {.log_message = "Error updating notification:"}, mark_read));
  router.route("/api/notifications/{id}")
      .del(endpoint(services, {.log_message = "Error removing notification:"}, remove_one));
}

}  // namespace tavrel::api
