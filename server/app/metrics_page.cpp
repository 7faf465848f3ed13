/*
 * Decides who may read the server's figures and writes them out as Prometheus text. metrics_answer
 * asks may_read_metrics first and renders only for an admitted caller, so a refused request never
 * runs the callbacks in MetricsSources.
 */
#include "app/metrics_page.hpp"

#include <boost/asio/ip/address.hpp>

#include "auth/crypto.hpp"
#include "base/metrics.hpp"
#include "core/responses.hpp"

namespace tavrel {

bool is_loopback_address(std::string_view address) {
  boost::system::error_code ec;
  auto parsed = boost::asio::ip::make_address(std::string(address), ec);
  // The error_code form of make_address reports unparsable text here instead of throwing; such
  // text counts as not loopback.
  if (ec) return false;
  if (parsed.is_v6() && parsed.to_v6().is_v4_mapped()) {
    return boost::asio::ip::make_address_v4(boost::asio::ip::v4_mapped, parsed.to_v6()).is_loopback();
  }
  return parsed.is_loopback();
}

bool may_read_metrics(const http::RequestContext& ctx, const std::string& token) {
  if (is_loopback_address(ctx.remote_address())) return true;
  // With no token configured, only loopback callers are admitted.
  if (token.empty()) return false;
  const std::string authorization = ctx.header("Authorization");
  constexpr std::string_view kBearer = "Bearer ";
  // The prefix must match exactly, capitals included, and at least one character must follow it.
  if (authorization.size() <= kBearer.size() || authorization.compare(0, kBearer.size(), kBearer) != 0) return false;
  return auth::constant_time_equal(std::string_view(authorization).substr(kBearer.size()), token);
}

std::string render_metrics(const MetricsSources& sources) {
  metrics::TextWriter out;
  sources.requests.write(out);
  metrics::write_process_figures(out);
  // The load counts waiting and running requests together, and the gauges below split it: with 8
  // threads, a load of 10 gives 2 waiting and 8 busy, a load of 3 gives 0 and 3. The values are
  // signed because 3 - 8 would wrap round in std::size_t. An unset callback counts as 0.
  const auto load = static_cast<std::int64_t>(sources.worker_load ? sources.worker_load() : 0);
  const auto threads = static_cast<std::int64_t>(sources.worker_threads);
  out.family("tavrel_worker_queue_depth", "gauge", "Requests waiting for a free worker thread.");
  out.sample("tavrel_worker_queue_depth", {}, std::max<std::int64_t>(0, load - threads));
  out.family("tavrel_worker_busy_threads", "gauge", "Worker threads answering a request.");
  out.sample("tavrel_worker_busy_threads", {}, std::min(load, threads));
  out.family("tavrel_worker_threads", "gauge", "Worker threads (WORKER_THREADS).");
  out.sample("tavrel_worker_threads", {}, threads);
  out.family("tavrel_worker_queue_limit", "gauge", "Requests that may wait for a worker (WORKER_QUEUE_LIMIT).");
  out.sample("tavrel_worker_queue_limit", {}, static_cast<std::int64_t>(sources.worker_queue_limit));
  out.family("tavrel_realtime_sessions", "gauge", "Open real-time sessions (WebSocket and long-polling).");
  out.sample("tavrel_realtime_sessions", {},
             static_cast<std::int64_t>(sources.realtime_sessions ? sources.realtime_sessions() : 0));
  out.family("tavrel_store_connections", "gauge", "Connections in the store's pool.");
  out.sample("tavrel_store_connections", {}, static_cast<std::int64_t>(sources.store_pool_size));
  return out.text();
}

http::Response metrics_answer(const http::RequestContext& ctx, const std::string& token,
                              const MetricsSources& sources) {
  if (!may_read_metrics(ctx, token)) return http::error_response(403, "Forbidden");
  auto res = http::text_response(200, render_metrics(sources), "text/plain; version=0.0.4; charset=utf-8");
  // Keeps caches from storing figures that are out of date by the next scrape.
  res.set(http::Field::cache_control, "no-store");
  return res;
}

}  // namespace tavrel
