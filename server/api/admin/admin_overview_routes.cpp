/*
 * Serves the administration area's status, statistics and platform settings. Each handler calls
 * require_admin before it reads or changes anything, so a refused caller triggers no counting and
 * no update. The figures are computed from the store on every request; the one value kept between
 * requests is the start time, captured at registration. Settings are read and written through
 * services.settings, which the handlers share.
 */
#include "api/admin/admin_overview_routes.hpp"

#include <chrono>
#include <stdexcept>

#include "api/admin/admin_access.hpp"
#include "api/common/endpoint.hpp"
#include "api/common/json_body.hpp"
#include "logging/logger.hpp"

namespace tavrel::api {

namespace {

using model::Query;

// The store's size in bytes as the database reports it; null when it can't say.
boost::json::value store_bytes(model::Store& store) {
  std::string sql;
  // Each dialect has its own query, but all return a single row with one integer, which the shared
  // code below relies on. A new dialect needs a case here, or the query stays empty.
  switch (store.dialect()) {
    case model::Dialect::Sqlite:
      // Pages times page size: 1000 pages of 4096 bytes give 4096000.
      sql = "SELECT page_count * page_size FROM pragma_page_count(), pragma_page_size()";
      break;
    case model::Dialect::Postgres:
      sql = "SELECT pg_database_size(current_database())";
      break;
    case model::Dialect::MySql:
      // SUM over no tables is NULL, which COALESCE turns into 0; the cast makes the decimal sum an
      // integer, as the Integer slot expects.
      sql =
          "SELECT CAST(COALESCE(SUM(data_length + index_length), 0) AS SIGNED) FROM "
          "information_schema.tables "
          "WHERE table_schema = DATABASE()";
      break;
  }
  // A failing size query is logged and reported as null, so the other statistics still reach the
  // administrator.
  try {
    auto rows = store.database().query({sql, {}}, {model::Slot::Integer});
    // The empty check must come first, since front() on an empty result is undefined.
    if (rows.empty() || rows.front().front().null) return nullptr;
    return rows.front().front().integer;
  } catch (const std::exception& e) {
    logger().warn("Store size unavailable:", {{"error", e.what()}});
    return nullptr;
  }
}

http::Response status(Services& services, http::RequestContext& ctx) {
  require_admin(services, ctx);
  return http::json_response(200, boost::json::object{{"enabled", services.administration_on()}});
}

http::Response stats(Services& services, http::RequestContext& ctx,
                     std::chrono::steady_clock::time_point started) {
  require_admin(services, ctx);
  auto& store = services.store;
  boost::json::object by_role;
  std::int64_t total = 0;
  // The total is the sum of these counts, so it agrees with byRole; a role missing from this list
  // would be missing from both.
  for (const char* role : {"ADMIN", "TEACHER", "STUDENT", "PARENT"}) {
    const auto n = store.user().count(Query<model::User>(model::eq(&model::User::role, std::string(role))));
    by_role[role] = n;
    total += n;
  }
  // A sliding window of 720 hours back from now, not a calendar month.
  const auto month_ago = model::now() - std::chrono::hours(24 * 30);
  const auto active = store.user().count(Query<model::User>(model::ge(&model::User::lastLogin, month_ago)));
  // The steady clock keeps the uptime right when the system time is changed; the cast drops
  // fractions, so 59.9 seconds give 59.
  const auto uptime =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started);
  return http::json_response(
      200, boost::json::object{
               {"users", {{"total", total}, {"byRole", std::move(by_role)}, {"activeLast30Days", active}}},
               {"courses", store.course().count()},
               {"materials", store.material().count()},
               {"groups", store.group().count()},
               {"databaseType", model::dialect_name(store.dialect())},
               {"storeBytes", store_bytes(store)},
               {"uptimeSeconds", uptime.count()},
               // The server makes no backups of its own.
               {"lastBackup", nullptr},
           });
}

http::Response read_settings(Services& services, http::RequestContext& ctx) {
  require_admin(services, ctx);
  return http::json_response(200, services.settings.current());
}

http::Response write_settings(Services& services, http::RequestContext& ctx) {
  auto session = require_admin(services, ctx);
  auto body = JsonBody::parse(ctx);
  std::vector<std::string> stored;
  try {
    // A rejected value surfaces as invalid_argument and becomes a 400 carrying its message; other
    // exceptions pass through to the endpoint wrapper.
    stored = services.settings.update(body.object());
  } catch (const std::invalid_argument& e) {
    refuse(400, e.what());
  }
  boost::json::array names;
  for (auto& name : stored) names.emplace_back(name);
  // Names only: the values may be secrets.
  logger().info("Platform settings changed:", {{"userId", session.user.id}, {"settings", names}});
  // The names are copied into the log entry above and moved only here. current() runs after the
  // update, so the answer shows the settings as they now stand.
  return http::json_response(
      200, boost::json::object{{"saved", std::move(names)}, {"settings", services.settings.current()}});
}

}  // namespace

// Uptime counts from this call, so it should run once at server start. The lambda captures the
// time by value because the local is gone when requests arrive.
void register_admin_overview(http::Router& router, Services& services) {
  const auto started = std::chrono::steady_clock::now();
  router.route("/api/admin/status")
      .get(endpoint(
          services,
          {.log_message = "Error reading administration status:", .operation = "GET /api/admin/status"},
          status));
  router.route("/api/admin/stats")
      .get(endpoint(services,
                    {.log_message = "Error reading statistics:", .operation = "GET /api/admin/stats"},
                    [started](Services& s, http::RequestContext& ctx) { return stats(s, ctx, started); }));
  router.route("/api/admin/settings")
      .get(endpoint(services,
                    {.log_message = "Error reading settings:", .operation = "GET /api/admin/settings"},
                    read_settings))
      .put(endpoint(services,
                    {.log_message = "Error saving settings:", .operation = "PUT /api/admin/settings"},
                    write_settings));
}

}  // namespace tavrel::api
