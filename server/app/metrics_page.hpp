#pragma once
// The /metrics page: the process's figures in the Prometheus text format, for a peer on this machine
// or a scraper that presents the METRICS_TOKEN setting as a Bearer token.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "core/request_context.hpp"
#include "core/request_metrics.hpp"

namespace tavrel {

// What the page reads besides the process-wide figures; the callbacks run at scrape time only.
struct MetricsSources {
  const http::RequestMetrics& requests;
  std::function<std::size_t()> worker_load;  // requests queued or running on the worker pool
  std::size_t worker_threads = 0;
  std::size_t worker_queue_limit = 0;
  std::function<std::size_t()> realtime_sessions;
  std::size_t store_pool_size = 0;
};

// 127.0.0.0/8, ::1 and IPv4-mapped loopback.
bool is_loopback_address(std::string_view address);

// Whether the caller may read the figures: a loopback client (the client address as the server judges
// it: with TRUST_PROXY the proxy's X-Forwarded-For), or anyone with the token, compared in constant time.
bool may_read_metrics(const http::RequestContext& ctx, const std::string& token);

std::string render_metrics(const MetricsSources& sources);

// 200 with the figures, or 403 ("Forbidden") for anyone else.
http::Response metrics_answer(const http::RequestContext& ctx, const std::string& token,
                              const MetricsSources& sources);

}  // namespace tavrel
