#pragma once
// A small blocking HTTP/1.1 client for tests, with a cookie jar like a browser's (one origin).
#include <chrono>
#include <cstdint>
#include <memory>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include <boost/json.hpp>

#include "core/http_types.hpp"

namespace tavrel::testing {

class HttpClient {
 public:
  explicit HttpClient(std::uint16_t port) : port_(port) {}

  http::Response request(http::Verb verb, const std::string& target, const std::string& body = "",
                         const std::map<std::string, std::string>& headers = {});
  http::Response get(const std::string& target, const std::map<std::string, std::string>& headers = {}) {
    return request(http::Verb::get, target, "", headers);
  }
  // Sends a JSON body (content type application/json).
  http::Response post_json(const std::string& target, const boost::json::value& body,
                           http::Verb verb = http::Verb::post);
  http::Response post_form(const std::string& target, const std::map<std::string, std::string>& fields,
                           std::map<std::string, std::string> headers = {});

  // Signs in through the CSRF and credentials endpoints; true when a session cookie was set.
  bool sign_in(const std::string& email, const std::string& password);
  std::string csrf_token();

  std::map<std::string, std::string>& cookies() { return cookies_; }
  const std::map<std::string, std::string>& cookies() const { return cookies_; }
  std::uint16_t port() const { return port_; }

  static boost::json::value json(const http::Response& res);

 private:
  void store_cookies(const http::Response& res);

  std::uint16_t port_;
  std::map<std::string, std::string> cookies_;
};

// A request sent and left waiting: for answers that take long (a hanging AI call) or a client that
// goes away before its answer. Holds its own connection.
class PendingRequest {
 public:
  PendingRequest(const HttpClient& client, http::Verb verb, const std::string& target, const std::string& body = "",
                 const std::map<std::string, std::string>& headers = {});
  ~PendingRequest();
  PendingRequest(const PendingRequest&) = delete;
  PendingRequest& operator=(const PendingRequest&) = delete;

  // Waits for the whole answer (up to `limit`; throws when it has not come by then).
  http::Response read(std::chrono::seconds limit = std::chrono::seconds(120));
  // Closes the connection without reading the answer: the client went away.
  void abandon();

 private:
  struct Connection;
  std::unique_ptr<Connection> connection_;
};

// A connection that sends exactly the bytes a test chooses, in the pieces it chooses: for requests no
// well-behaved client sends (a header without its body, a path spelled oddly). Reads give up after
// 30 seconds without data.
class RawConnection {
 public:
  explicit RawConnection(std::uint16_t port);
  ~RawConnection();
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  // False when the server has closed the connection.
  bool send(std::string_view bytes);
  // The status line and headers of the next answer (an interim "100 Continue" too); "" when the
  // connection ended or stayed silent first.
  std::string read_head();
  // True when the server closed the connection (reads whatever else comes until then).
  bool closed_by_server();

 private:
  int fd_ = -1;
  std::string pending_;
};

std::string url_encode(const std::string& text);

}  // namespace tavrel::testing
