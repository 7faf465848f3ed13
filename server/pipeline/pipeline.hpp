#pragma once
// The chain every request under /api, /dashboard and /admin passes: rate limit, administrator guard,
// security headers.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "auth/session.hpp"
#include "core/request_context.hpp"

namespace tavrel::pipeline {

// True for the paths the chain runs for: "/api", "/dashboard", "/admin" and everything below them.
bool in_filter(std::string_view path);
// The Content-Security-Policy value, built from the ordered directive settings.
std::string content_security_policy();
// "max-age=31536000; includeSubDomains"
std::string strict_transport_security();

// Counts the request against the limiter its path selects; the 429 answer when the client is over it.
using RateLimitCheck = std::function<std::optional<http::Response>(const http::RequestContext&)>;

class RequestPipeline {
 public:
  RequestPipeline(auth::SessionService& sessions, RateLimitCheck rate_limit,
                  std::filesystem::path admin_switch = ".admin/.enabled");

  // Runs the rate limit and the administrator guard: an answer (429 or redirect) ends the request.
  std::optional<http::Response> before(http::RequestContext& ctx) const;
  // The header stage: adds the security headers to an answer that went through the chain.
  void add_headers(const http::RequestContext& ctx, http::Response& res) const;

 private:
  std::optional<http::Response> admin_guard(http::RequestContext& ctx) const;

  auth::SessionService& sessions_;
  RateLimitCheck rate_limit_;
  std::filesystem::path admin_switch_;
};

}  // namespace tavrel::pipeline
