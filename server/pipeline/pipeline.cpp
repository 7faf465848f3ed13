#include "pipeline/pipeline.hpp"

#include "core/responses.hpp"

namespace tavrel::pipeline {

namespace {

bool is_at_or_under(std::string_view path, std::string_view prefix) {
  return path == prefix || (path.size() > prefix.size() && path.substr(0, prefix.size()) == prefix &&
                            path[prefix.size()] == '/');
}

bool starts_with(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

// The header stage leaves these alone: sign-in endpoints, files and the favicon.
bool skips_headers(std::string_view path) {
  return starts_with(path, "/api/auth/") || starts_with(path, "/assets/") ||
         path.find('.') != std::string_view::npos || path == "/favicon.ico";
}

std::string kebab_case(std::string_view camel) {
  std::string out;
  for (char c : camel) {
    if (c >= 'A' && c <= 'Z') {
      out.push_back('-');
      out.push_back(static_cast<char>(c - 'A' + 'a'));
    } else {
      out.push_back(c);
    }
  }
  return out;
}

struct Hsts {
  long max_age = 31536000;
  bool include_subdomains = true;
  bool preload = false;
};

}  // namespace

bool in_filter(std::string_view path) {
  return is_at_or_under(path, "/api") || is_at_or_under(path, "/dashboard") || is_at_or_under(path, "/admin");
}

std::string content_security_policy() {
  static const std::pair<std::string_view, std::string_view> directives[] = {
      {"defaultSrc", "'self'"},
      {"scriptSrc", "'self' 'unsafe-inline' 'unsafe-eval'"},
      {"styleSrc", "'self' 'unsafe-inline'"},
      {"imgSrc", "'self' data: https:"},
      {"fontSrc", "'self'"},
      {"connectSrc", "'self'"},
      {"mediaSrc", "'self'"},
      {"objectSrc", "'none'"},
      {"frameSrc", "'none'"},
      {"baseUri", "'self'"},
      {"formAction", "'self'"},
  };
  std::string out;
  for (auto& [name, value] : directives) {
    if (!out.empty()) out += "; ";
    out += kebab_case(name);
    out += ' ';
    out += value;
  }
  return out;
}

std::string strict_transport_security() {
  Hsts hsts;
  std::string out = "max-age=" + std::to_string(hsts.max_age);
  if (hsts.include_subdomains) out += "; includeSubDomains";
  if (hsts.preload) out += "; preload";
  return out;
}

RequestPipeline::RequestPipeline(auth::SessionService& sessions, RateLimitCheck rate_limit,
                                 std::filesystem::path admin_switch)
    : sessions_(sessions), rate_limit_(std::move(rate_limit)), admin_switch_(std::move(admin_switch)) {}

std::optional<http::Response> RequestPipeline::before(http::RequestContext& ctx) const {
  if (rate_limit_) {
    if (auto refused = rate_limit_(ctx)) return refused;
  }
  return admin_guard(ctx);
}

std::optional<http::Response> RequestPipeline::admin_guard(http::RequestContext& ctx) const {
  const std::string& path = ctx.path();
  if (!starts_with(path, "/admin")) return std::nullopt;
  // The switch file is tested on every guarded request: an operator can turn the pages on and off live.
  std::error_code ec;
  if (!std::filesystem::exists(admin_switch_, ec)) return http::redirect_response(ctx.origin() + "/", 307);
  auto session = sessions_.auth(ctx);
  if (!session) return http::redirect_response(ctx.origin() + "/login", 307);
  if (!sessions_.is_admin_now(*session)) return http::redirect_response(ctx.origin() + "/dashboard", 307);
  return std::nullopt;
}

void RequestPipeline::add_headers(const http::RequestContext& ctx, http::Response& res) const {
  if (skips_headers(ctx.path())) return;
  static const std::string csp = content_security_policy();
  static const std::string hsts = strict_transport_security();
  res.set("X-Frame-Options", "DENY");
  res.set("X-Content-Type-Options", "nosniff");
  res.set("X-XSS-Protection", "1; mode=block");
  res.set("Referrer-Policy", "strict-origin-when-cross-origin");
  res.set("Permissions-Policy", "camera=(), microphone=(), geolocation=()");
  res.set("Content-Security-Policy", csp);
  res.set("Strict-Transport-Security", hsts);
}

}  // namespace tavrel::pipeline
