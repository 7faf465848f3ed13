#pragma once
// Everything an endpoint knows about the request it answers.
#include <any>
#include <chrono>
#include <functional>
#include <vector>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include <boost/json.hpp>

#include "core/deferred_reply.hpp"
#include "core/http_types.hpp"

namespace tavrel::http {

class RequestContext : public std::enable_shared_from_this<RequestContext> {
 public:
  RequestContext(Request request, std::string remote_address, bool secure);

  const Request& request() const { return request_; }
  Verb method() const { return request_.method(); }
  // The path without the query, still percent-encoded as it arrived.
  const std::string& path() const { return path_; }
  const std::string& remote_address() const { return remote_address_; }
  // True when the request reached us over HTTPS (directly or through a trusted proxy).
  bool secure() const { return secure_; }
  // scheme://host of the request, for absolute redirects and callback URLs.
  std::string origin() const;

  std::string header(std::string_view name) const;
  bool has_header(std::string_view name) const;
  // First value of a query parameter, percent-decoded; nullopt when absent.
  std::optional<std::string> query(std::string_view name) const;
  // Every value of a query parameter in order (?a=1&a=2), percent-decoded; "" for `?a`.
  std::vector<std::string> query_values(std::string_view name) const;
  const std::map<std::string, std::string>& cookies() const;
  std::optional<std::string> cookie(std::string_view name) const;

  // Path parameters filled in by the router ({param} segments), percent-decoded.
  const std::string& param(std::string_view name) const;
  void set_params(std::map<std::string, std::string, std::less<>> params) { params_ = std::move(params); }

  // The body parsed as JSON; nullopt when it is empty or not valid JSON.
  std::optional<boost::json::value> json_body() const;
  // Form fields of an application/x-www-form-urlencoded body (or JSON object of strings).
  std::map<std::string, std::string> form_fields() const;

  // Answer later: the handler returns at once (its return value is ignored) and the work it hands
  // the reply to answers through it from any thread. Only for contexts held by a shared_ptr and given
  // a reply sink (the HTTP server's); calling it twice returns the same reply.
  std::shared_ptr<DeferredReply> defer();
  bool deferred() const { return deferred_flag_; }
  // The deferred reply while someone still holds it.
  std::shared_ptr<DeferredReply> deferred_reply() const { return deferred_.lock(); }
  void set_reply_sink(std::shared_ptr<ReplySink> sink) { sink_ = std::move(sink); }
  // Changes an answer before it leaves (the request chain's headers, the request log line). Added
  // before the handler runs; a deferred answer gets them too, whenever it is sent.
  using ReplyFinisher = std::function<void(RequestContext&, Response&)>;
  void add_reply_finisher(ReplyFinisher finisher) { finishers_.push_back(std::move(finisher)); }
  void finish_reply(Response& response) {
    for (auto& f : finishers_) f(*this, response);
  }

  // When the request was read, for its duration in the log and the metrics.
  std::chrono::steady_clock::time_point started() const { return started_; }
  // The router's index of the route that answered (Router::patterns()); nullopt before routing.
  std::optional<std::size_t> route() const { return route_; }
  void set_route(std::size_t index) { route_ = index; }

  // Per-request values that stages share (the session read once, for example).
  std::unordered_map<std::string, std::any>& locals() { return locals_; }

 private:
  Request request_;
  std::string remote_address_;
  bool secure_;
  std::string path_;
  std::string query_string_;
  std::map<std::string, std::string, std::less<>> params_;
  mutable std::optional<std::map<std::string, std::string>> cookies_;
  std::unordered_map<std::string, std::any> locals_;
  std::shared_ptr<ReplySink> sink_;
  std::vector<ReplyFinisher> finishers_;
  // Weak: the reply holds this context, and the work holds the reply.
  std::weak_ptr<DeferredReply> deferred_;
  bool deferred_flag_ = false;
  std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
  std::optional<std::size_t> route_;
};

// Decodes %XX escapes (and "+" as a blank in form and query text).
std::string percent_decode(std::string_view text, bool plus_is_space);
// Parses "a=1&b=x%20y" into decoded pairs (first value wins); '+' means a blank.
std::map<std::string, std::string> parse_urlencoded(std::string_view text);
// Parses a Cookie header value into name/value pairs (first occurrence wins).
std::map<std::string, std::string> parse_cookie_header(std::string_view header);

}  // namespace tavrel::http
