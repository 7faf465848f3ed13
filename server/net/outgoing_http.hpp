#pragma once
// The server's one client for outgoing HTTP/1.1 requests: plain TCP or TLS (certificate and host name
// verified), each exchange bound by a deadline, optionally on kept-alive connections of a pool.
// Blocking: call from worker threads only, never from a network thread.
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <boost/asio/ip/address.hpp>
#include <boost/beast/http/verb.hpp>

namespace tavrel::net {

// Lets another thread end an exchange at once (an AI call whose client went away).
class StopSignal {
 public:
  virtual ~StopSignal() = default;
  // Registers how to end the exchange now running; false (and nothing registered) when already stopped.
  virtual bool attach(std::function<void()> stop) = 0;
  virtual void detach() = 0;
  virtual bool stopped() const = 0;
};

struct OutgoingRequest {
  boost::beast::http::verb method = boost::beast::http::verb::get;
  std::string url;  // http:// or https://
  std::string body;
  std::string content_type = "application/json";  // sent with a non-empty body
  std::vector<std::pair<std::string, std::string>> headers;
  std::chrono::steady_clock::time_point deadline;
  std::size_t max_body_bytes = 16 * 1024 * 1024;
  // When set, connecting is refused unless every address the host resolves to passes.
  std::function<bool(const boost::asio::ip::address&)> allow_address;
  StopSignal* stop = nullptr;
};

struct OutgoingResponse {
  unsigned status = 0;
  std::string body;  // empty when a 2xx body was streamed to the handler
};

class OutgoingError : public std::runtime_error {
 public:
  enum class Kind {
    BadAddress,      // the URL: detail() says what is wrong with it
    RefusedAddress,  // the host resolved to an address allow_address refused
    Unreachable,     // a transport failure: detail() is its description
    TimedOut,
    TooLarge,  // the answer exceeded max_body_bytes
    Stopped,   // ended through the request's StopSignal
  };
  OutgoingError(Kind kind, std::string detail)
      : std::runtime_error(detail.empty() ? "outgoing request failed" : detail), kind_(kind), detail_(std::move(detail)) {}
  Kind kind() const { return kind_; }
  const std::string& detail() const { return detail_; }

 private:
  Kind kind_;
  std::string detail_;
};

// Receives body bytes of a 2xx answer as they arrive; returning false ends the exchange.
using BodyHandler = std::function<bool(std::string_view bytes)>;

// Kept-alive connections to one origin, reused by later requests to it (at most `max_idle` kept).
class ConnectionPool {
 public:
  explicit ConnectionPool(std::size_t max_idle = 8);
  ~ConnectionPool();
  ConnectionPool(const ConnectionPool&) = delete;
  ConnectionPool& operator=(const ConnectionPool&) = delete;

  class Connection;
  std::unique_ptr<Connection> take();
  void give_back(std::unique_ptr<Connection> connection);

 private:
  std::size_t max_idle_;
  std::mutex mutex_;
  std::vector<std::unique_ptr<Connection>> idle_;
};

// Sends `request` and reads the answer; any status is returned, not thrown. Throws OutgoingError.
// With `on_body`, a 2xx body goes piece by piece to it instead of into the response. With `pool`, the
// connection is kept alive and reused, and a kept connection that the server closed meanwhile is
// replaced once.
OutgoingResponse send(const OutgoingRequest& request, const BodyHandler* on_body = nullptr,
                      ConnectionPool* pool = nullptr);

}  // namespace tavrel::net
