/*
 * Decodes the textual parts of a request and answers a handler's questions about them. The
 * constructor splits the target into path and query once; query lookups scan the raw query text
 * again on each call, while cookies are parsed on first use and kept. Query strings and form
 * bodies share one walker built on percent_decode, but cookie values stay undecoded. defer() opens
 * the reply for an answer sent later and needs set_reply_sink() to have run before it.
 */
#include "core/request_context.hpp"

#include <functional>
#include <stdexcept>

#include "core/request_checks.hpp"

namespace tavrel::http {

// An escape is decoded when two hex digits follow the '%'; otherwise the '%' is copied as it
// stands, so "100%" and "%4x" come out unchanged and malformed input is not an error. "%41" gives
// 4 * 16 + 1 = 65, which is 'A'. The continue bypasses the '+' rule, so with plus_is_space
// "a%2Bb+c" becomes "a+b c".
std::string percent_decode(std::string_view text, bool plus_is_space) {
  std::string out;
  out.reserve(text.size());
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '%' && i + 2 < text.size()) {
      int hi = hex(text[i + 1]), lo = hex(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
        continue;
      }
    }
    out.push_back(plus_is_space && c == '+' ? ' ' : c);
  }
  return out;
}

namespace {

// Calls `visit` with each decoded pair of an application/x-www-form-urlencoded text (a query string or
// a form body); `value` is nullopt for a key given without "=".
void for_each_urlencoded(std::string_view text,
                         const std::function<void(std::string key, std::optional<std::string> value)>& visit) {
  while (!text.empty()) {
    auto amp = text.find('&');
    std::string_view pair = text.substr(0, amp);
    text = amp == std::string_view::npos ? std::string_view{} : text.substr(amp + 1);
    if (pair.empty()) continue;
    // Splitting happens on the raw text, before decoding, so an escaped separator stays inside its
    // key or value: "a=b=c%26d" gives the key "a" and the value "b=c&d".
    auto eq = pair.find('=');
    std::optional<std::string> value;
    if (eq != std::string_view::npos) value = percent_decode(pair.substr(eq + 1), true);
    visit(percent_decode(pair.substr(0, eq), true), std::move(value));
  }
}

}  // namespace

std::map<std::string, std::string> parse_urlencoded(std::string_view text) {
  std::map<std::string, std::string> out;
  for_each_urlencoded(text, [&](std::string key, std::optional<std::string> value) {
    out.emplace(std::move(key), value.value_or(""));
  });
  return out;
}

std::map<std::string, std::string> parse_cookie_header(std::string_view header) {
  std::map<std::string, std::string> out;
  while (!header.empty()) {
    auto semi = header.find(';');
    std::string_view part = trim_header_space(header.substr(0, semi));
    header = semi == std::string_view::npos ? std::string_view{} : header.substr(semi + 1);
    auto eq = part.find('=');
    if (eq == std::string_view::npos || eq == 0) continue;
    std::string_view value = trim_header_space(part.substr(eq + 1));
    // A lone quote is both front and back, so the length check keeps it as part of the value.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
      value = value.substr(1, value.size() - 2);
    out.emplace(std::string(trim_header_space(part.substr(0, eq))), std::string(value));
  }
  return out;
}

RequestContext::RequestContext(Request request, std::string remote_address, bool secure)
    : request_(std::move(request)), remote_address_(std::move(remote_address)), secure_(secure) {
  // Read from request_, since the parameter has already been moved from. The first '?' splits:
  // "/a?b?c" gives the path "/a" and the query "b?c".
  std::string_view target = request_.target();
  auto q = target.find('?');
  path_ = std::string(target.substr(0, q));
  if (q != std::string_view::npos) query_string_ = std::string(target.substr(q + 1));
  if (path_.empty()) path_ = "/";
}

// While someone holds the reply, further calls return that one. After the last holder lets go the
// weak pointer is empty but the flag stays set, so a second reply to the same request is refused.
// The flag is set after open() returns, so an exception there leaves the context undeferred.
std::shared_ptr<DeferredReply> RequestContext::defer() {
  if (auto existing = deferred_.lock()) return existing;
  if (deferred_flag_) throw std::logic_error("this request was already answered later");
  if (!sink_) throw std::logic_error("this request cannot be answered later");
  auto reply = DeferredReply::open(shared_from_this(), sink_);
  deferred_ = reply;
  deferred_flag_ = true;
  return reply;
}

std::string RequestContext::origin() const {
  std::string host = header("host");
  if (host.empty()) host = "localhost";
  return std::string(secure_ ? "https://" : "http://") + host;
}

// Beast compares field names without regard to case, and find() gives the first of several. A
// missing header and an empty one both return "", so use has_header() to tell them apart.
std::string RequestContext::header(std::string_view name) const {
  auto it = request_.find(name);
  return it == request_.end() ? std::string{} : std::string(it->value());
}

bool RequestContext::has_header(std::string_view name) const {
  return request_.find(name) != request_.end();
}

std::optional<std::string> RequestContext::query(std::string_view name) const {
  auto values = query_values(name);
  if (values.empty()) return std::nullopt;
  return std::move(values.front());
}

std::vector<std::string> RequestContext::query_values(std::string_view name) const {
  std::vector<std::string> out;
  for_each_urlencoded(query_string_, [&](std::string key, std::optional<std::string> value) {
    if (key == name) out.push_back(value.value_or(""));
  });
  return out;
}

const std::map<std::string, std::string>& RequestContext::cookies() const {
  if (!cookies_) {
    std::map<std::string, std::string> all;
    // Beast keeps fields of the same name next to each other, so walking on until the name changes
    // covers a request with several Cookie headers. With emplace the earlier value of a repeated
    // name stays.
    for (auto it = request_.find(Field::cookie); it != request_.end() && it->name() == Field::cookie; ++it) {
      for (auto& [k, v] : parse_cookie_header(it->value())) all.emplace(k, v);
    }
    cookies_ = std::move(all);
  }
  return *cookies_;
}

std::optional<std::string> RequestContext::cookie(std::string_view name) const {
  const auto& all = cookies();
  auto it = all.find(std::string(name));
  if (it == all.end()) return std::nullopt;
  return it->second;
}

// Returns a reference either way: a missing parameter yields one shared empty string and cannot be
// told from an empty value.
const std::string& RequestContext::param(std::string_view name) const {
  static const std::string empty;
  auto it = params_.find(name);
  return it == params_.end() ? empty : it->second;
}

// Parses the body anew on each call, so keep the result if it is needed twice.
std::optional<boost::json::value> RequestContext::json_body() const {
  if (request_.body().empty()) return std::nullopt;
  boost::system::error_code ec;
  boost::json::value value = boost::json::parse(request_.body(), ec);
  if (ec) return std::nullopt;
  return value;
}

// A JSON body contributes its top-level strings and booleans; numbers, nulls and nested values are
// left out, so {"a":"x","b":true,"c":3} yields a="x" and b="true". Invalid JSON, or JSON that is
// not an object, yields an empty map. Other content types, or none, are read as urlencoded text.
std::map<std::string, std::string> RequestContext::form_fields() const {
  std::string type = header("content-type");
  if (type.find("application/json") != std::string::npos) {
    std::map<std::string, std::string> out;
    auto body = json_body();
    if (body && body->is_object()) {
      for (auto& [k, v] : body->as_object()) {
        if (v.is_string())
          out.emplace(std::string(k), std::string(v.as_string()));
        else if (v.is_bool())
          out.emplace(std::string(k), v.as_bool() ? "true" : "false");
      }
    }
    return out;
  }
  return parse_urlencoded(request_.body());
}

}  // namespace tavrel::http
