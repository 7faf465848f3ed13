#include "api/health/health.hpp"

#include <chrono>

#include "core/responses.hpp"
#include "model/time.hpp"

namespace tavrel::api {

namespace {
const auto process_start = std::chrono::steady_clock::now();
}

void register_health(http::Router& router, Services&) {
  router.route("/api/health").get([](http::RequestContext&) {
    const double uptime =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - process_start).count();
    return http::json_response(
        200, boost::json::object{{"status", "ok"}, {"timestamp", model::format_iso8601(model::now())}, {"uptime", uptime}});
  });
}

}  // namespace tavrel::api
