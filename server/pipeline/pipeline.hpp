#pragma once
// The chain every request under /api, /dashboard and /admin passes: rate limit, administrator guard,
// security headers.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "auth/session.hpp"
#include "core/request_context.hpp"

namespace tavrel::pipeline {

// True for the paths the chain runs for: "/api", "/dashboard", "/admin" and everything below them.
bool in_filter(std::string_view path);
inline constexpr std::string_view kDefaultConferenceHost = "meet.jit.si";

// The Content-Security-Policy value, built from the ordered directive settings; the video conference's
// host may load its script and be framed.
std::string content_security_policy(std::string_view conference_host = kDefaultConferenceHost);
// The Permissions-Policy value: microphone for our pages and the conference, camera for the conference.
std::string permissions_policy(std::string_view conference_host = kDefaultConferenceHost);
// A bare host name (optionally with a port) that can go into the policies unquoted.
bool is_valid_conference_host(std::string_view host);
// "max-age=31536000; includeSubDomains"
std::string strict_transport_security();

// Counts the request against the limiter its path selects; the 429 answer when the client is over it.
using RateLimitCheck = std::function<std::optional<http::Response>(const http::RequestContext&)>;

class RequestPipeline {
 public:
  RequestPipeline(auth::SessionService& sessions, RateLimitCheck rate_limit,
                  std::filesystem::path admin_switch = ".admin/.enabled",
                  std::string_view conference_host = kDefaultConferenceHost);

  // Runs the rate limit and the administrator guard: an answer (429 or redirect) ends the request.
  std::optional<http::Response> before(http::RequestContext& ctx) const;
  // The header stage: adds the security headers to an answer that went through the chain.
  void add_headers(const http::RequestContext& ctx, http::Response& res) const;
  // The same headers for every HTML document of the app, wherever it was loaded: the app keeps the
  // policy of its first document across later navigations, so all of them must carry one policy.
  void add_document_headers(http::Response& res) const;
  // True while the administrator switch file exists.
  bool admin_switch_on() const;

 private:
  std::optional<http::Response> admin_guard(http::RequestContext& ctx) const;

  auth::SessionService& sessions_;
  RateLimitCheck rate_limit_;
  std::filesystem::path admin_switch_;
  std::string csp_;
  std::string permissions_;
};

}  // namespace tavrel::pipeline
