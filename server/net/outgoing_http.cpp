/*
 * Runs one blocking HTTP/1.1 exchange on top of Asio coroutines. send parses the URL, takes an
 * idle connection from the pool or builds a new one, and calls exchange, which drives the
 * connection's own event loop until perform ends, the time is up or the stop signal fires. perform
 * connects on first use through open, then talk writes the request and reads the answer. Flags
 * kept on the connection tell send afterwards whether it may go back to the pool, or whether one
 * retry on a new connection is due.
 */
#include "net/outgoing_http.hpp"

#include <openssl/ssl.h>

#include <array>
#include <exception>
#include <optional>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/url/parse.hpp>

namespace tavrel::net {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
using tcp = asio::ip::tcp;

namespace {

struct Target {
  bool tls = false;
  std::string host;         // for resolving and TLS verification (no brackets around IPv6)
  std::string port;
  std::string host_header;  // as sent in Host
  std::string path;         // path and query
  std::string origin() const { return (tls ? "https://" : "http://") + host_header; }
};

Target parse_target(const std::string& url) {
  auto parsed = boost::urls::parse_uri(url);
  if (!parsed) throw OutgoingError(OutgoingError::Kind::BadAddress, "is not a valid URL");
  const auto& u = *parsed;
  Target t;
  if (u.scheme() == "https") {
    t.tls = true;
  } else if (u.scheme() != "http") {
    throw OutgoingError(OutgoingError::Kind::BadAddress, "must start with http:// or https://");
  }
  t.host = u.host_address();
  if (t.host.empty()) throw OutgoingError(OutgoingError::Kind::BadAddress, "has no host");
  t.port = u.has_port() ? std::string(u.port()) : (t.tls ? "443" : "80");
  t.host_header = std::string(u.encoded_host_and_port());
  t.path = std::string(u.encoded_path());
  if (t.path.empty()) t.path = "/";
  if (u.has_query()) t.path += "?" + std::string(u.encoded_query());
  return t;
}

// Failures of a kept-alive connection that the server closed while it sat idle.
bool closed_by_peer(const boost::system::error_code& failure) {
  // Beast reports end_of_stream when the peer closes before the first byte of an answer; the other
  // codes come from the socket itself, for instance while the request is being written.
  return failure == bhttp::error::end_of_stream || failure == asio::error::eof ||
         failure == asio::error::connection_reset || failure == asio::error::broken_pipe;
}

}  // namespace

// One connection with an event loop of its own, so a blocking caller can wait for it with the
// deadline enforced by the stream, and another thread can end the wait by stopping the loop.
class ConnectionPool::Connection {
 public:
  explicit Connection(Target target) : target_(std::move(target)) {
    // Exactly one of secure_ and plain_ is filled here and stays so for life; tcp() and perform
    // choose by testing secure_.
    if (target_.tls) {
      tls_.emplace(asio::ssl::context::tls_client);
      tls_->set_default_verify_paths();
      // An OpenSSL client does not insist on a valid certificate by default; with this the
      // handshake fails unless the chain leads to a root from the default paths.
      tls_->set_verify_mode(asio::ssl::verify_peer);
      secure_.emplace(io_, *tls_);
    } else {
      plain_.emplace(io_);
    }
  }

  const std::string& origin_key() const { return origin_; }
  bool reusable() const { return healthy_ && opened_; }
  // The last exchange failed because the server had closed the connection before it began.
  bool closed_before_answer() const { return closed_before_answer_; }

  OutgoingResponse exchange(const OutgoingRequest& request, const BodyHandler* on_body, bool keep_alive) {
    OutgoingResponse response;
    std::exception_ptr failure;
    bool finished = false;
    closed_before_answer_ = false;
    // A loop that ran out of work stays stopped, so without the restart a second exchange on a
    // kept connection would return at once with nothing done.
    io_.restart();
    // This only queues the coroutine; it runs inside run_until below, on the calling thread. So
    // failure and finished need no lock, and the references it takes to request and response stay
    // valid while the loop runs.
    asio::co_spawn(io_, perform(request, on_body, keep_alive, response), [&](std::exception_ptr e) {
      failure = e;
      finished = true;
    });
    // Attached after restart(), which would wipe out a stop that arrived before it.
    if (request.stop && !request.stop->attach([this] { io_.stop(); })) {
      healthy_ = false;
      throw OutgoingError(OutgoingError::Kind::Stopped, "stopped");
    }
    // The socket operations carry the deadline themselves; this bounds name resolution as well.
    io_.run_until(request.deadline + std::chrono::seconds(1));
    // The registered callback holds this connection's pointer, so it must be gone before the
    // connection can be destroyed or pooled.
    if (request.stop) request.stop->detach();
    // Asked before looking at the result: a stop that arrives just as the answer completes still
    // counts as Stopped.
    if (request.stop && request.stop->stopped()) {
      healthy_ = false;
      throw OutgoingError(OutgoingError::Kind::Stopped, "stopped");
    }
    if (!finished) {
      // The unfinished coroutine still refers to this call's locals, so this loop must not run
      // again; marking the connection unhealthy keeps it out of the pool.
      healthy_ = false;
      throw OutgoingError(OutgoingError::Kind::TimedOut, "timed out");
    }
    if (failure) {
      healthy_ = false;
      std::rethrow_exception(failure);
    }
    return response;
  }

 private:
  beast::tcp_stream& tcp() { return secure_ ? beast::get_lowest_layer(*secure_) : *plain_; }

  asio::awaitable<void> perform(const OutgoingRequest& request, const BodyHandler* on_body, bool keep_alive,
                                OutgoingResponse& response) {
    try {
      if (!opened_) co_await open(request);
      if (secure_) {
        co_await talk(*secure_, request, on_body, keep_alive, response);
      } else {
        co_await talk(*plain_, request, on_body, keep_alive, response);
      }
    } catch (const OutgoingError&) {
      throw;
    } catch (const boost::system::system_error& e) {
      if (e.code() == beast::error::timeout) throw OutgoingError(OutgoingError::Kind::TimedOut, "timed out");
      // Failed name lookups, refused connects and rejected certificates all end here. The error
      // code is reduced to text, which is why talk records closed_before_answer_ before the
      // exception gets this far.
      throw OutgoingError(OutgoingError::Kind::Unreachable, e.code().message());
    }
  }

  asio::awaitable<void> open(const OutgoingRequest& request) {
    tcp::resolver resolver(io_);
    auto endpoints = co_await resolver.async_resolve(target_.host, target_.port, asio::use_awaitable);
    // The check covers the same endpoint list that async_connect gets below. The name is not
    // resolved a second time, so the address connected to is one that was checked.
    if (request.allow_address) {
      for (const auto& entry : endpoints) {
        if (!request.allow_address(entry.endpoint().address())) {
          throw OutgoingError(OutgoingError::Kind::RefusedAddress, "address refused");
        }
      }
    }
    tcp().expires_at(request.deadline);
    co_await tcp().async_connect(endpoints, asio::use_awaitable);
    if (secure_) {
      if (!SSL_set_tlsext_host_name(secure_->native_handle(), target_.host.c_str())) {
        throw OutgoingError(OutgoingError::Kind::Unreachable, "could not set the TLS server name");
      }
      // verify_peer alone accepts a valid certificate issued for some other host; this also ties
      // it to the host in the URL.
      secure_->set_verify_callback(asio::ssl::host_name_verification(target_.host));
      co_await secure_->async_handshake(asio::ssl::stream_base::client, asio::use_awaitable);
    }
    // Set only after connect and handshake have both succeeded; later exchanges then skip open.
    opened_ = true;
  }

  template <class Stream>
  asio::awaitable<void> talk(Stream& stream, const OutgoingRequest& request, const BodyHandler* on_body,
                             bool keep_alive, OutgoingResponse& response) {
    bhttp::request<bhttp::string_body> message{request.method, target_.path, 11};
    message.set(bhttp::field::host, target_.host_header);
    message.set(bhttp::field::user_agent, "tavrel-server");
    message.keep_alive(keep_alive);
    if (!request.body.empty()) message.set(bhttp::field::content_type, request.content_type);
    // Set after the defaults, and set replaces a field of the same name, so a caller's header wins
    // over the Host, User-Agent or Content-Type above.
    for (const auto& [name, value] : request.headers) message.set(name, value);
    message.body() = request.body;
    // Derives Content-Length from the body, so the body has to be in place first.
    message.prepare_payload();
    // On a reused connection open did not run, and the stream still carries the previous request's
    // deadline.
    tcp().expires_at(request.deadline);
    bool answered = false;
    try {
      co_await bhttp::async_write(stream, message, asio::use_awaitable);
      bhttp::response_parser<bhttp::buffer_body> parser;
      parser.body_limit(boost::none);  // counted below, where streamed bodies are not limited
      co_await bhttp::async_read_header(stream, buffer_, parser, asio::use_awaitable);
      answered = true;
      response.status = parser.get().result_int();
      // An error answer is collected into response.body even when a handler was given, so the
      // handler sees only 2xx bytes.
      const bool streamed = on_body && response.status >= 200 && response.status < 300;

      std::array<char, 16 * 1024> chunk;
      while (!parser.is_done()) {
        parser.get().body().data = chunk.data();
        parser.get().body().size = chunk.size();
        beast::error_code ec;
        // Some bytes at a time: a streamed answer is handed on as it arrives, and a server that keeps
        // the connection open after its last line does not hold the reader.
        co_await bhttp::async_read_some(stream, buffer_, parser, asio::redirect_error(asio::use_awaitable, ec));
        // need_buffer means that the chunk is full while the body goes on; the next turn offers
        // the whole chunk again.
        if (ec == bhttp::error::need_buffer) ec = {};
        if (ec) throw boost::system::system_error(ec);
        // The parser lowers size to the room left over: 16384 offered and 16000 left means 384
        // bytes arrived.
        const std::string_view piece(chunk.data(), chunk.size() - parser.get().body().size);
        if (streamed) {
          if (!piece.empty() && !(*on_body)(piece)) {
            healthy_ = false;  // the rest of the answer is still on its way
            co_return;
          }
        } else {
          // Tested before appending, so the collected body stays within the limit. With a limit of
          // 10 and 8 bytes held, 2 more fit and 3 throw.
          if (response.body.size() + piece.size() > request.max_body_bytes) {
            throw OutgoingError(OutgoingError::Kind::TooLarge, "answer too large");
          }
          response.body.append(piece);
        }
      }
      if (!keep_alive || !parser.keep_alive()) healthy_ = false;
    } catch (const boost::system::system_error& e) {
      // Once the header has been read, a lost connection no longer qualifies for the retry in
      // send, since the handler may already have received bytes.
      closed_before_answer_ = !answered && closed_by_peer(e.code());
      throw;
    }
  }

  // Declared before the streams so that it is destroyed after them; their sockets are bound to it.
  asio::io_context io_;
  Target target_;
  // Initialized from target_, so it must stay declared after it.
  std::string origin_ = target_.origin();
  std::optional<asio::ssl::context> tls_;
  std::optional<beast::tcp_stream> plain_;
  std::optional<beast::ssl_stream<beast::tcp_stream>> secure_;
  // Kept for the connection's whole life, because a read can take in more bytes than the parser
  // consumes.
  beast::flat_buffer buffer_;
  bool opened_ = false;
  bool healthy_ = true;
  bool closed_before_answer_ = false;
};

ConnectionPool::ConnectionPool(std::size_t max_idle) : max_idle_(max_idle) {}
// Defined here because destroying idle_ needs the complete Connection type, which the header only
// declares.
ConnectionPool::~ConnectionPool() = default;

// Hands out the most recently returned connection, the one idle for the shortest time, or null
// when none is kept. The caller owns it alone, so the lock is not held during an exchange.
std::unique_ptr<ConnectionPool::Connection> ConnectionPool::take() {
  std::lock_guard lock(mutex_);
  if (idle_.empty()) return nullptr;
  auto connection = std::move(idle_.back());
  idle_.pop_back();
  return connection;
}

void ConnectionPool::give_back(std::unique_ptr<Connection> connection) {
  std::lock_guard lock(mutex_);
  // When the pool is full the connection is destroyed with the parameter, which closes it.
  if (idle_.size() < max_idle_) idle_.push_back(std::move(connection));
}

OutgoingResponse send(const OutgoingRequest& request, const BodyHandler* on_body, ConnectionPool* pool) {
  using Connection = ConnectionPool::Connection;
  // Parsed before the pool is touched, so a bad URL costs no idle connection.
  auto target = parse_target(request.url);
  std::unique_ptr<Connection> connection = pool ? pool->take() : nullptr;
  if (connection && connection->origin_key() != target.origin()) connection.reset();
  const bool reused = connection != nullptr;
  if (!connection) connection = std::make_unique<Connection>(target);
  OutgoingResponse response;
  try {
    response = connection->exchange(request, on_body, pool != nullptr);
  } catch (const OutgoingError&) {
    // Only a reused connection earns the retry; the same failure on a new one is reported. The
    // second exchange stands outside the try, so its error goes straight to the caller.
    if (!reused || !connection->closed_before_answer()) throw;
    connection = std::make_unique<Connection>(target);
    response = connection->exchange(request, on_body, true);
  }
  if (pool && connection->reusable()) pool->give_back(std::move(connection));
  return response;
}

}  // namespace tavrel::net
