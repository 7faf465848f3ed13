#pragma once
// The AI services' requests, sent through the server's one outgoing client (net/outgoing_http.hpp)
// with its failures told in the AI screens' words and cut off when the AI call is cancelled.
// Blocking: call from AI threads only.
#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <boost/beast/http/verb.hpp>

namespace tavrel::ai {

struct FetchRequest {
  boost::beast::http::verb method = boost::beast::http::verb::get;
  std::string url;  // http:// or https://
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
  std::chrono::steady_clock::time_point deadline;
  std::size_t max_body_bytes = 16 * 1024 * 1024;
  // Refuse to connect unless the host resolves to public addresses (user-chosen addresses).
  bool public_only = false;
};

struct FetchResponse {
  unsigned status = 0;
  std::string body;  // empty when a 2xx body was streamed to the handler
};

// Receives body bytes of a 2xx answer as they arrive; returning false ends the exchange.
using BodyHandler = std::function<bool(std::string_view bytes)>;

// Throws ReplyError on a malformed URL, a transport failure, an answer over the size limit or when
// the deadline passes. Any status is returned, not thrown.
FetchResponse fetch(const FetchRequest& request);
// As fetch(), but a 2xx body goes piece by piece to `on_body`; other answers are collected as usual.
FetchResponse fetch_streaming(const FetchRequest& request, const BodyHandler& on_body);

}  // namespace tavrel::ai
