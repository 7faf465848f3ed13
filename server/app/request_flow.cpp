#include "app/request_flow.hpp"

#include "api/common/endpoint.hpp"
#include "api/health/health.hpp"
#include "core/representation.hpp"
#include "core/origin_policy.hpp"
#include "core/request_checks.hpp"
#include "core/responses.hpp"
#include "logging/logger.hpp"
#include "model/errors.hpp"

namespace tavrel {

namespace {

bool is_api(std::string_view path) {
  return path == "/api" || path.starts_with("/api/");
}

}  // namespace

http::Response RequestFlow::handle(http::RequestContext& ctx) const {
  try {
    return route(ctx);
  } catch (const model::ConnectionLost& lost) {
    // Outside an endpoint (the request chain's session check, the sign-in endpoints).
    logger().warn("Database unreachable", {{"error", lost.what()}});
    auto res = api::store_unavailable_answer();
    ctx.finish_reply(res);
    return res;
  }
}

http::Response RequestFlow::route(http::RequestContext& ctx) const {
  const bool chained = pipeline::in_filter(ctx.path());
  if (chained) {
    if (auto early = pipeline_.before(ctx)) return log(ctx, std::move(*early));
  }
  // Every answer leaves through this, also one that a handler sends later (RequestContext::defer).
  ctx.add_reply_finisher([this, chained](http::RequestContext& c, http::Response& res) {
    add_security_headers(c, res, chained);
    res = log(c, std::move(res));
  });
  http::Response res;
  if (!origins_.allows_change(ctx.request(), ctx.secure())) {
    // A page of another site tries to act with the visitor's cookies.
    res = http::foreign_origin_response();
  } else if (http::has_bad_escape(ctx.request().target())) {
    // A client's malformed address, not a fault of ours.
    res = http::error_response(400, "Bad request: malformed percent escape in the address");
  } else if (auto routed = router_.dispatch(ctx)) {
    res = std::move(*routed);
    if (ctx.deferred()) return res;  // the deferred reply answers
    http::finish_json(ctx, res);
  } else if (is_api(ctx.path())) {
    res = http::error_response(404, "Not found");
  } else if (ctx.method() == http::Verb::get || ctx.method() == http::Verb::head) {
    res = static_files_.serve(ctx);
  } else {
    res = http::empty_response(405);
  }
  ctx.finish_reply(res);
  return res;
}

// Answers of the chain get its headers; every other HTML document of the app gets the same policy,
// since the app keeps the policy of its first document across later navigations.
void RequestFlow::add_security_headers(const http::RequestContext& ctx, http::Response& res, bool chained) const {
  if (chained) {
    pipeline_.add_headers(ctx, res);
  } else if (web::is_html_document(res)) {
    pipeline_.add_document_headers(res);
  }
  // The observer page's address holds its access token: nothing it loads or links to learns it.
  if (ctx.path() == "/parent/observer") res.set("Referrer-Policy", "no-referrer");
}

std::optional<http::Response> RequestFlow::quick(http::RequestContext& ctx) const {
  if (ctx.method() != http::Verb::get && ctx.method() != http::Verb::head) return std::nullopt;
  const std::string& path = ctx.path();
  const bool chained = pipeline::in_filter(path);
  if (http::has_bad_escape(ctx.request().target())) return std::nullopt;  // handle() answers 400
  // The chain's rate limit and the administrator guard may need Redis, the store or the disk.
  if (chained && (rate_limited_ || path.starts_with("/admin"))) return std::nullopt;
  std::optional<http::Response> res;
  if (path == "/api/health") {
    res = api::health_answer();
  } else if (!is_api(path) && !router_.matches(path)) {
    res = static_files_.serve_from_memory(ctx);
  }
  if (!res) return std::nullopt;
  add_security_headers(ctx, *res, chained);
  return log(ctx, std::move(*res));
}

// The route pattern names the request in the log and the metrics: the raw path is logged as well,
// but never the query (the observer page and sign-in links carry tokens there) nor any header.
http::Response RequestFlow::log(const http::RequestContext& ctx, http::Response res) const {
  std::size_t route = metrics_.other_route();
  if (auto matched = ctx.route() ? ctx.route() : router_.route_index(ctx.path())) {
    // (The request chain may have answered before routing.) A route added after the table was made
    // counts as "other".
    if (*matched < metrics_.static_route()) route = *matched;
  } else if (!is_api(ctx.path()) && (ctx.method() == http::Verb::get || ctx.method() == http::Verb::head)) {
    route = metrics_.static_route();
  }
  const auto took = std::chrono::steady_clock::now() - ctx.started();
  metrics_.record(route, ctx.method(), res.result_int(), took);
  if (!logger().enabled(LogLevel::http)) return res;
  logger().http("request", {{"method", std::string(ctx.request().method_string())},
                            {"route", metrics_.route_name(route)},
                            {"path", ctx.path()},
                            {"status", res.result_int()},
                            {"durationMs", std::chrono::duration<double, std::milli>(took).count()},
                            {"bytes", res.body().size()}});
  return res;
}

}  // namespace tavrel
