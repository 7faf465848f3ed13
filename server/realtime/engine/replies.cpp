/*
 * Builds the complete HTTP answers of the polling transport; the public functions choose status,
 * body and content type, and one shared helper sets the common headers.
 */
#include "realtime/engine/replies.hpp"

#include <boost/json.hpp>

namespace tavrel::realtime::engine {

namespace {

http::Response reply(unsigned status, std::string body, std::string_view content_type) {
  http::Response res{static_cast<http::Status>(status), 11};
  res.set(http::Field::content_type, content_type);
  // Successive polls get different packets from the same URL, so a cached answer would replay old
  // ones.
  res.set(http::Field::cache_control, "no-store");
  res.body() = std::move(body);
  // Must follow the body assignment, because it derives Content-Length from the body.
  res.prepare_payload();
  return res;
}

}  // namespace

std::string_view error_message(ErrorCode code) {
  switch (code) {
    case ErrorCode::UnknownTransport:
      return "Transport unknown";
    case ErrorCode::UnknownSid:
      return "Session ID unknown";
    case ErrorCode::BadHandshakeMethod:
      return "Bad handshake method";
    case ErrorCode::BadRequest:
      return "Bad request";
    case ErrorCode::Forbidden:
      return "Forbidden";
    case ErrorCode::UnsupportedProtocolVersion:
      return "Unsupported protocol version";
  }
  // Reached only by a value outside the enumerators; the switch has no default, so compilers can
  // warn about an unhandled one.
  return "Bad request";
}

http::Response error_reply(ErrorCode code, unsigned status) {
  boost::json::object body{{"code", static_cast<int>(code)}, {"message", error_message(code)}};
  return reply(status, boost::json::serialize(body), "application/json");
}

http::Response payload_reply(std::string body) {
  return reply(200, std::move(body), "text/plain; charset=UTF-8");
}

http::Response ok_reply() { return reply(200, "ok", "text/html"); }

}  // namespace tavrel::realtime::engine
