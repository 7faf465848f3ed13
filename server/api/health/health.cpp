#include "api/health/health.hpp"

#include <chrono>

#include "core/responses.hpp"
#include "model/time.hpp"

namespace tavrel::api {

namespace {
const auto process_start = std::chrono::steady_clock::now();
}

// Needs no store: the server answers it on the network thread when no rate limit has to be asked.
http::Response health_answer() {
  const double uptime = std::chrono::duration<double>(std::chrono::steady_clock::now() - process_start).count();
  return http::json_response(
      200, boost::json::object{{"status", "ok"}, {"timestamp", model::format_iso8601(model::now())}, {"uptime", uptime}});
}

void register_health(http::Router& router, Services&) {
  router.route("/api/health").get([](http::RequestContext&) { return health_answer(); });
}

}  // namespace tavrel::api
