#include "pipeline/pipeline.hpp"

#include "core/config.hpp"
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

std::string content_security_policy(std::string_view conference_host) {
  const std::string conference = conference_origin(conference_host);
  // The video conference is the only outside page the app embeds, and its script the only outside code.
  // Of the site's own answers only uploaded files may be framed (as sandboxed documents: a PDF viewer).
  const std::string script_src = "'self' 'unsafe-inline' 'unsafe-eval' " + conference;
  const std::string frame_src = "'self' " + conference;
  const std::pair<std::string_view, std::string_view> directives[] = {
      {"defaultSrc", "'self'"},
      {"scriptSrc", script_src},
      {"styleSrc", "'self' 'unsafe-inline'"},
      {"imgSrc", "'self' data: https:"},
      {"fontSrc", "'self'"},
      {"connectSrc", "'self'"},
      // Recorded lessons may be linked from any https host; media elements run no code.
      {"mediaSrc", "'self' https:"},
      {"objectSrc", "'none'"},
      {"frameSrc", frame_src},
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

std::string permissions_policy(std::string_view conference_host) {
  // Voice input needs the microphone on our own pages; the conference frame needs camera and microphone.
  const std::string allowed = "(self \"" + conference_origin(conference_host) + "\")";
  return "camera=" + allowed + ", microphone=" + allowed + ", geolocation=()";
}

bool is_valid_conference_host(std::string_view host) {
  if (host.empty() || host.size() > 253) return false;
  for (char c : host) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == ':';
    if (!ok) return false;
  }
  return host.front() != '.' && host.front() != '-';
}

std::string strict_transport_security() {
  Hsts hsts;
  std::string out = "max-age=" + std::to_string(hsts.max_age);
  if (hsts.include_subdomains) out += "; includeSubDomains";
  if (hsts.preload) out += "; preload";
  return out;
}

RequestPipeline::RequestPipeline(auth::SessionService& sessions, RateLimitCheck rate_limit,
                                 std::filesystem::path admin_switch, std::string_view conference_host)
    : sessions_(sessions),
      rate_limit_(std::move(rate_limit)),
      admin_switch_(std::move(admin_switch)),
      csp_(content_security_policy(conference_host)),
      permissions_(permissions_policy(conference_host)) {}

bool RequestPipeline::admin_switch_on() const {
  // Tested on every call: an operator can turn the pages on and off live.
  std::error_code ec;
  return std::filesystem::exists(admin_switch_, ec);
}

std::optional<http::Response> RequestPipeline::before(http::RequestContext& ctx) const {
  if (rate_limit_) {
    if (auto refused = rate_limit_(ctx)) return refused;
  }
  return admin_guard(ctx);
}

std::optional<http::Response> RequestPipeline::admin_guard(http::RequestContext& ctx) const {
  const std::string& path = ctx.path();
  if (!starts_with(path, "/admin")) return std::nullopt;
  auto session = sessions_.auth(ctx);
  if (!session) return http::redirect_response(ctx.origin() + "/login", 307);
  if (!sessions_.is_admin_now(*session)) return http::redirect_response(ctx.origin() + "/dashboard", 307);
  // With the switch off an administrator still gets the page, which explains that administration is
  // turned off (it asks GET /api/admin/status) instead of leaving them on the start page.
  return std::nullopt;
}

void RequestPipeline::add_document_headers(http::Response& res) const {
  static const std::string hsts = strict_transport_security();
  res.set("X-Frame-Options", "DENY");
  res.set("X-Content-Type-Options", "nosniff");
  res.set("X-XSS-Protection", "1; mode=block");
  res.set("Referrer-Policy", "strict-origin-when-cross-origin");
  res.set("Permissions-Policy", permissions_);
  res.set("Content-Security-Policy", csp_);
  res.set("Strict-Transport-Security", hsts);
}

void RequestPipeline::add_headers(const http::RequestContext& ctx, http::Response& res) const {
  if (skips_headers(ctx.path())) return;
  // An answer that chose its own policy and framing (an uploaded file, sandboxed) keeps them.
  const bool own_policy = res.find("Content-Security-Policy") != res.end();
  std::string policy, framing;
  if (own_policy) {
    policy = std::string(res["Content-Security-Policy"]);
    framing = std::string(res["X-Frame-Options"]);
  }
  add_document_headers(res);
  if (own_policy) {
    res.set("Content-Security-Policy", policy);
    if (!framing.empty()) res.set("X-Frame-Options", framing);
  }
}

}  // namespace tavrel::pipeline
