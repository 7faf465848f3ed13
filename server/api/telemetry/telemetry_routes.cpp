#include "api/telemetry/telemetry_routes.hpp"

#include <chrono>
#include <mutex>
#include <unordered_map>

#include "api/common/endpoint.hpp"
#include "api/common/json_body.hpp"
#include "api/common/refusal.hpp"
#include "api/common/session_guard.hpp"
#include "api/materials/video_library.hpp"
#include "auth/crypto.hpp"
#include "base/utf8.hpp"
#include "core/request_checks.hpp"
#include "logging/logger.hpp"

namespace tavrel::api {

namespace {

// An optional text field: absent or null gives "", a text longer than `max_chars` or another type is refused.
std::string optional_text(const JsonBody& body, std::string_view name, std::size_t max_chars) {
  return body.text_as_given(name, max_chars).value_or("");
}

// Only the page's path: its query or fragment could carry anything.
std::string path_of(const std::string& url) {
  auto scheme = url.find("://");
  auto start = scheme == std::string::npos ? 0 : url.find('/', scheme + 3);
  if (start == std::string::npos) return "/";
  auto end = url.find_first_of("?#", start);
  return url.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// Reports one signed-in user, and one client address (a school behind one address has many users), may
// have logged per minute; more are refused with 429 and not logged, so a page in a loop cannot flood the log.
constexpr int kReportsPerUserMinute = 10;
constexpr int kReportsPerAddressMinute = 30;
// Characters of a reported text that reach the log: a report line stays well under a kilobyte.
constexpr std::size_t kLoggedErrorChars = 300;
constexpr std::size_t kLoggedTextChars = 120;

class ReportAllowance {
 public:
  // Counts a report of the user from the address; false when either is over its allowance this minute.
  bool take(const std::string& user_id, const std::string& address) {
    const auto minute = std::chrono::duration_cast<std::chrono::minutes>(
                            std::chrono::steady_clock::now().time_since_epoch())
                            .count();
    std::lock_guard lock(mutex_);
    if (minute != minute_) {
      counts_.clear();  // a new minute: every allowance starts again
      minute_ = minute;
    }
    auto& by_user = counts_["u:" + user_id];
    auto& by_address = counts_["a:" + http::address_key(address)];
    if (by_user >= kReportsPerUserMinute || by_address >= kReportsPerAddressMinute) return false;
    ++by_user;
    ++by_address;
    return true;
  }

 private:
  std::mutex mutex_;
  std::int64_t minute_ = -1;
  std::unordered_map<std::string, int> counts_;
};

ReportAllowance& report_allowance() {
  static ReportAllowance allowance;
  return allowance;
}

std::string logged_text(std::string_view text, std::size_t max_chars) {
  auto kept = utf8_prefix(text, max_chars);
  return kept.size() == text.size() ? std::string(text) : std::string(kept) + "…";
}

boost::json::value connection_of(const boost::json::object& body) {
  auto it = body.find("connection");
  if (it == body.end() || it->value().is_null()) return nullptr;
  if (!it->value().is_object()) refuse_invalid("connection must be an object or null");
  boost::json::object out;
  const auto& c = it->value().as_object();
  if (auto type = c.find("effectiveType"); type != c.end() && type->value().is_string() &&
                                           type->value().as_string().size() <= 16) {
    out["effectiveType"] = type->value();
  }
  for (const char* name : {"downlink", "rtt"}) {
    if (auto v = c.find(name); v != c.end() && v->value().is_number()) out[name] = v->value();
  }
  return out;
}

http::Response report_jitsi_error(Services& services, http::RequestContext& ctx) {
  auto session = require_session(services, ctx);
  const auto body = JsonBody::parse_strict(ctx);
  if (optional_text(body, "event", 64) != "jitsi_load_error") refuse_invalid("event must be jitsi_load_error");
  const std::string error = optional_text(body, "error", 2000);
  if (error.empty()) refuse_invalid("error is required");
  const std::string meeting = optional_text(body, "meetingId", 256);
  if (!meeting.empty() && !is_meeting_id(meeting)) refuse_invalid("meetingId is not a meeting id");
  if (auto online = body.object().find("online"); online != body.object().end() && !online->value().is_bool())
    refuse_invalid("online must be true or false");
  const auto connection = connection_of(body.object());
  const std::string page = path_of(optional_text(body, "url", 2048));
  const std::string user_agent = optional_text(body, "userAgent", 512);
  const std::string platform = optional_text(body, "platform", 64);
  const std::string language = optional_text(body, "language", 35);
  if (!report_allowance().take(session.user.id, ctx.remote_address())) {
    refuse(429, "Too many reports: try again in a minute");
  }
  // The room name admits to a live session, so the log keeps only a fingerprint of it. The reporter is
  // the session's user, whatever the report claims. Long texts are cut short.
  logger().warn("Jitsi load error", {{"userId", session.user.id},
                                     {"error", logged_text(error, kLoggedErrorChars)},
                                     {"meetingRef", meeting.empty() ? "" : auth::sha256_hex(meeting).substr(0, 12)},
                                     {"page", logged_text(page, kLoggedTextChars)},
                                     {"userAgent", logged_text(user_agent, kLoggedTextChars)},
                                     {"platform", platform},
                                     {"language", language},
                                     {"connection", connection}});
  return http::json_response(202, boost::json::object{{"received", true}});
}

}  // namespace

void register_telemetry(http::Router& router, Services& services) {
  router.route("/api/telemetry/jitsi-errors")
      .post(endpoint(services, {.log_message = "Error recording telemetry:"},
                     report_jitsi_error));
}

}  // namespace tavrel::api
