#pragma once
// The way one request is answered: the request chain for its path, then the router or the web client's
// files, then the chain's headers. Requests that need neither the store nor an outside service are
// answered on the network thread (quick); the rest on the worker pool (handle).
#include <optional>

#include "core/origin_policy.hpp"
#include "core/request_context.hpp"
#include "core/request_metrics.hpp"
#include "core/router.hpp"
#include "pipeline/pipeline.hpp"
#include "web/static_files.hpp"

namespace tavrel {

class RequestFlow {
 public:
  // `rate_limited` is true when the chain's rate limit may call out to Redis: then nothing under the
  // chain is answered quickly.
  // `origins`: whose pages may send state-changing requests besides the server's own.
  RequestFlow(const pipeline::RequestPipeline& pipeline, const http::Router& router,
              const web::StaticFiles& static_files, bool rate_limited, http::OriginPolicy origins = http::OriginPolicy())
      : pipeline_(pipeline),
        router_(router),
        static_files_(static_files),
        rate_limited_(rate_limited),
        origins_(std::move(origins)),
        metrics_(router.patterns()) {}

  http::Response handle(http::RequestContext& ctx) const;
  std::optional<http::Response> quick(http::RequestContext& ctx) const;
  // Requests answered so far, by route (the routes are those registered before this was made).
  const http::RequestMetrics& metrics() const { return metrics_; }

 private:
  http::Response route(http::RequestContext& ctx) const;
  // Counts the answer and writes its access-log line.
  http::Response log(const http::RequestContext& ctx, http::Response res) const;
  void add_security_headers(const http::RequestContext& ctx, http::Response& res, bool chained) const;

  const pipeline::RequestPipeline& pipeline_;
  const http::Router& router_;
  const web::StaticFiles& static_files_;
  bool rate_limited_;
  http::OriginPolicy origins_;
  mutable http::RequestMetrics metrics_;  // atomics: counting does not change what the flow does
};

}  // namespace tavrel
