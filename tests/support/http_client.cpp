/*
 * Talks to the server under test over loopback TCP, from whole browser-like exchanges down to
 * hand-cut bytes. HttpClient opens a new connection for each request; what lasts between requests
 * is its cookie map, sent with the request and updated from the answer, which is how a sign-in
 * carries over to later calls. PendingRequest separates sending from reading: it takes the
 * client's port and cookies when built and never writes cookies back. RawConnection works on the
 * bare socket and keeps bytes that arrived beyond one head for the next read.
 */
#include "support/http_client.hpp"

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

namespace tavrel::testing {

namespace beast = boost::beast;
using tcp = boost::asio::ip::tcp;

RawConnection::RawConnection(std::uint16_t port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
  if (fd_ < 0) throw std::runtime_error("socket failed");
  // After 30 silent seconds recv fails instead of blocking on; read_head then returns "" and
  // closed_by_server returns false.
  const timeval limit{30, 0};
  ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The destructor does not run when a constructor throws, so the descriptor has to be closed
  // here.
  if (::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd_);
    throw std::runtime_error("connect failed");
  }
}

RawConnection::~RawConnection() { ::close(fd_); }

// The kernel may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a write to a
// closed connection into an error; otherwise SIGPIPE could end the whole test program. True means
// the kernel accepted the bytes, not that the server read them.
bool RawConnection::send(std::string_view bytes) {
  while (!bytes.empty()) {
    const auto n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Searches pending_ before receiving, because one recv can bring two heads, such as "100 Continue"
// and the final answer. Bodies are not consumed: after an answer with body "ok", the next head
// returned would start with "ok".
std::string RawConnection::read_head() {
  char chunk[4096];
  for (;;) {
    if (auto end = pending_.find("\r\n\r\n"); end != std::string::npos) {
      std::string head = pending_.substr(0, end + 4);
      pending_.erase(0, end + 4);
      return head;
    }
    const auto n = ::recv(fd_, chunk, sizeof chunk, 0);
    if (n <= 0) return "";
    pending_.append(chunk, static_cast<std::size_t>(n));
  }
}

// Throws away what it receives, so it belongs at the end of a test. A reset counts as closed,
// since a server that closes with unread input may send one instead of an orderly end; a timeout
// does not count.
bool RawConnection::closed_by_server() {
  char chunk[4096];
  for (;;) {
    const auto n = ::recv(fd_, chunk, sizeof chunk, 0);
    if (n == 0) return true;
    if (n < 0) return errno == ECONNRESET;
  }
}

std::string url_encode(const std::string& text) {
  std::string out;
  // Works on bytes, so "č" in UTF-8 becomes %C4%8D, and a space becomes %20. The unsigned type
  // matters: a negative char is undefined for isalnum and would print as more than two hex digits.
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out.push_back(static_cast<char>(c));
    } else {
      char buf[4];
      std::snprintf(buf, sizeof buf, "%%%02X", c);
      out += buf;
    }
  }
  return out;
}

http::Response HttpClient::request(http::Verb verb, const std::string& target, const std::string& body,
                                   const std::map<std::string, std::string>& headers) {
  boost::asio::io_context io;
  beast::tcp_stream stream(io);
  stream.expires_after(std::chrono::seconds(60));
  stream.connect(tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), port_));
  http::Request req{verb, target, 11};
  req.set(http::Field::host, "127.0.0.1:" + std::to_string(port_));
  std::string cookie_header;
  for (auto& [k, v] : cookies_) cookie_header += (cookie_header.empty() ? "" : "; ") + k + "=" + v;
  if (!cookie_header.empty()) req.set(http::Field::cookie, cookie_header);
  // Set after host and cookie, so a test can replace either of them.
  for (auto& [k, v] : headers) req.set(k, v);
  req.body() = body;
  // Derives Content-Length from the body, so it must follow the body assignment.
  req.prepare_payload();
  // The server may answer early (413) and stop reading: a failed write still leaves its answer to read.
  beast::error_code write_error;
  beast::http::write(stream, req, write_error);
  beast::flat_buffer buffer;
  beast::http::response_parser<beast::http::string_body> parser;
  // Beast's default limit for a response body is smaller; an answer beyond 64 MiB makes the read
  // throw.
  parser.body_limit(64 * 1024 * 1024);
  // An answer to HEAD may announce a length but carries no body; without this the parser would
  // wait for bytes that never come.
  if (verb == http::Verb::head) parser.skip(true);
  beast::http::read(stream, buffer, parser);
  beast::error_code ec;
  stream.socket().shutdown(tcp::socket::shutdown_both, ec);
  http::Response res = parser.release();
  store_cookies(res);
  return res;
}

namespace {

// Builds the same headers as HttpClient::request, so a change to one usually belongs in the other.
http::Request build_request(const HttpClient& client, http::Verb verb, const std::string& target,
                            const std::string& body, const std::map<std::string, std::string>& headers) {
  http::Request req{verb, target, 11};
  req.set(http::Field::host, "127.0.0.1:" + std::to_string(client.port()));
  std::string cookie_header;
  for (auto& [k, v] : client.cookies()) cookie_header += (cookie_header.empty() ? "" : "; ") + k + "=" + v;
  if (!cookie_header.empty()) req.set(http::Field::cookie, cookie_header);
  for (auto& [k, v] : headers) req.set(k, v);
  req.body() = body;
  req.prepare_payload();
  return req;
}

}  // namespace

// The order of the members matters: stream refers to io, so io must be constructed first and
// destroyed last.
struct PendingRequest::Connection {
  boost::asio::io_context io;
  beast::tcp_stream stream{io};
};

PendingRequest::PendingRequest(const HttpClient& client, http::Verb verb, const std::string& target,
                               const std::string& body, const std::map<std::string, std::string>& headers)
    : connection_(std::make_unique<Connection>()) {
  auto& stream = connection_->stream;
  stream.expires_after(std::chrono::seconds(60));
  stream.connect(tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), client.port()));
  beast::http::write(stream, build_request(client, verb, target, body, headers));
}

PendingRequest::~PendingRequest() { abandon(); }

http::Response PendingRequest::read(std::chrono::seconds limit) {
  auto& stream = connection_->stream;
  stream.expires_after(limit);
  beast::flat_buffer buffer;
  beast::http::response_parser<beast::http::string_body> parser;
  parser.body_limit(64 * 1024 * 1024);
  beast::http::read(stream, buffer, parser);
  return parser.release();
}

// The destructor calls this too, perhaps after the test already has; errors from a closed socket
// land in ec and are ignored.
void PendingRequest::abandon() {
  beast::error_code ec;
  connection_->stream.socket().shutdown(tcp::socket::shutdown_both, ec);
  connection_->stream.socket().close(ec);
}

void HttpClient::store_cookies(const http::Response& res) {
  // Beast keeps fields of the same name next to each other, so walking on from the first match
  // until the name changes visits each Set-Cookie.
  for (auto it = res.find(http::Field::set_cookie); it != res.end() && it->name() == http::Field::set_cookie;
       ++it) {
    std::string line(it->value());
    // From "a=1; Path=/" this keeps "a=1". The split below is at the first "=", so a value
    // containing more of them stays whole.
    std::string pair = line.substr(0, line.find(';'));
    auto eq = pair.find('=');
    if (eq == std::string::npos) continue;
    std::string name = pair.substr(0, eq), value = pair.substr(eq + 1);
    if (line.find("Max-Age=0") != std::string::npos || value.empty()) {
      cookies_.erase(name);
    } else {
      cookies_[name] = value;
    }
  }
}

http::Response HttpClient::post_json(const std::string& target, const boost::json::value& body,
                                     http::Verb verb) {
  return request(verb, target, boost::json::serialize(body), {{"Content-Type", "application/json"}});
}

http::Response HttpClient::post_form(const std::string& target, const std::map<std::string, std::string>& fields,
                                     std::map<std::string, std::string> headers) {
  std::string body;
  for (auto& [k, v] : fields) body += (body.empty() ? "" : "&") + url_encode(k) + "=" + url_encode(v);
  // Overrides a content type from the caller, because the body is always form-encoded here.
  headers["Content-Type"] = "application/x-www-form-urlencoded";
  return request(http::Verb::post, target, body, headers);
}

// A body that is not JSON becomes null instead of an exception here; a later at() on it throws.
boost::json::value HttpClient::json(const http::Response& res) {
  boost::system::error_code ec;
  auto value = boost::json::parse(res.body(), ec);
  return ec ? boost::json::value() : value;
}

std::string HttpClient::csrf_token() {
  auto res = get("/api/auth/csrf");
  return std::string(json(res).at("csrfToken").as_string());
}

bool HttpClient::sign_in(const std::string& email, const std::string& password) {
  // Fetching the token also stores the cookies that come with it, and the post below sends them
  // along with the form field.
  auto token = csrf_token();
  auto res = post_form("/api/auth/callback/credentials",
                       {{"email", email}, {"password", password}, {"csrfToken", token}, {"json", "true"}});
  for (auto& [k, v] : cookies_) {
    if (k.find("session-token") != std::string::npos) return res.result_int() == 200;
  }
  return false;
}

}  // namespace tavrel::testing
