#include "redis/kv_rest_client.hpp"

#include <openssl/ssl.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>
#include <boost/url/parse.hpp>

namespace tavrel::redis {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using Request = http::request<http::string_body>;
using Response = http::response<http::string_body>;

namespace {

constexpr std::size_t kMaxIdleConnections = 8;
constexpr std::uint64_t kMaxAnswerBytes = 4 * 1024 * 1024;

KvRestClient::Endpoint parseEndpoint(const std::string& text) {
  auto parsed = boost::urls::parse_uri(text);
  if (!parsed) throw RedisError("KV_REST_API_URL is not a valid URL");
  const auto& url = *parsed;
  KvRestClient::Endpoint endpoint;
  if (url.scheme() == "https") {
    endpoint.secure = true;
  } else if (url.scheme() != "http") {
    throw RedisError("KV_REST_API_URL must start with http:// or https://");
  }
  endpoint.host = url.host_address();
  if (endpoint.host.empty()) throw RedisError("KV_REST_API_URL has no host");
  endpoint.port = url.has_port() ? std::string(url.port()) : (endpoint.secure ? "443" : "80");
  endpoint.target = url.encoded_path().empty() ? "/" : std::string(url.encoded_path());
  if (url.has_query()) endpoint.target += "?" + std::string(url.encoded_query());
  return endpoint;
}

// Failures on a kept-alive connection that the server closed while it sat idle.
bool closedWhileIdle(const boost::system::error_code& failure) {
  return failure == http::error::end_of_stream || failure == asio::error::eof ||
         failure == asio::error::connection_reset || failure == asio::error::broken_pipe;
}

Reply readAnswer(const Response& response) {
  boost::system::error_code failed;
  auto body = boost::json::parse(response.body(), failed);
  if (!failed && body.is_object()) {
    const auto& object = body.as_object();
    if (const auto* error = object.if_contains("error")) {
      throw RedisError(error->is_string() ? std::string(error->as_string()) : boost::json::serialize(*error));
    }
    if (response.result_int() / 100 == 2) {
      if (const auto* result = object.if_contains("result")) return *result;
    }
  }
  if (response.result_int() / 100 != 2) {
    throw RedisError("KV REST API answered HTTP " + std::to_string(response.result_int()));
  }
  throw RedisError("KV REST API answer has no result");
}

}  // namespace

struct KvRestClient::Tls {
  asio::ssl::context context{asio::ssl::context::tls_client};
};

// One kept-alive connection with an event loop of its own, so a blocking call can wait for it
// with time-outs enforced by the stream.
class KvRestClient::Connection {
 public:
  Connection(const Endpoint& endpoint, asio::ssl::context* tls) : endpoint_(endpoint) {
    if (tls != nullptr) {
      secure_.emplace(io_, *tls);
    } else {
      plain_.emplace(io_);
    }
  }

  // Throws boost::system::system_error on network failures and time-outs.
  Response exchange(Request& request, const RedisTimeouts& timeouts) {
    Response response;
    std::exception_ptr failure;
    asio::co_spawn(io_, run(request, response, timeouts), [&](std::exception_ptr error) { failure = error; });
    io_.restart();
    io_.run();
    if (failure) {
      healthy_ = false;
      std::rethrow_exception(failure);
    }
    return response;
  }

  bool reusable() const { return healthy_ && opened_; }
  bool opened() const { return opened_; }

 private:
  beast::tcp_stream& tcp() { return secure_ ? beast::get_lowest_layer(*secure_) : *plain_; }

  asio::awaitable<void> open(const RedisTimeouts& timeouts) {
    asio::ip::tcp::resolver resolver(io_);
    const auto addresses =
        co_await resolver.async_resolve(endpoint_.host, endpoint_.port, asio::use_awaitable);
    tcp().expires_after(timeouts.connect);
    co_await tcp().async_connect(addresses, asio::use_awaitable);
    if (secure_) {
      if (!SSL_set_tlsext_host_name(secure_->native_handle(), endpoint_.host.c_str())) {
        throw boost::system::system_error(static_cast<int>(::ERR_get_error()),
                                          asio::error::get_ssl_category());
      }
      secure_->set_verify_mode(asio::ssl::verify_peer);
      secure_->set_verify_callback(asio::ssl::host_name_verification(endpoint_.host));
      co_await secure_->async_handshake(asio::ssl::stream_base::client, asio::use_awaitable);
    }
    opened_ = true;
  }

  asio::awaitable<void> run(Request& request, Response& response, RedisTimeouts timeouts) {
    if (!opened_) co_await open(timeouts);
    tcp().expires_after(timeouts.command);
    http::response_parser<http::string_body> parser;
    parser.body_limit(kMaxAnswerBytes);
    if (secure_) {
      co_await http::async_write(*secure_, request, asio::use_awaitable);
      co_await http::async_read(*secure_, buffer_, parser, asio::use_awaitable);
    } else {
      co_await http::async_write(*plain_, request, asio::use_awaitable);
      co_await http::async_read(*plain_, buffer_, parser, asio::use_awaitable);
    }
    response = parser.release();
    if (!response.keep_alive()) healthy_ = false;
  }

  asio::io_context io_;
  Endpoint endpoint_;
  std::optional<beast::tcp_stream> plain_;
  std::optional<beast::ssl_stream<beast::tcp_stream>> secure_;
  beast::flat_buffer buffer_;
  bool opened_ = false;
  bool healthy_ = true;
};

KvRestClient::KvRestClient(const std::string& url, std::string token, RedisTimeouts timeouts)
    : endpoint_(parseEndpoint(url)), token_(std::move(token)), timeouts_(timeouts) {
  if (token_.empty()) throw RedisError("KV_REST_API_TOKEN is empty");
  if (endpoint_.secure) {
    tls_ = std::make_unique<Tls>();
    tls_->context.set_default_verify_paths();
    tls_->context.set_verify_mode(asio::ssl::verify_peer);
  }
}

KvRestClient::~KvRestClient() = default;

std::unique_ptr<KvRestClient::Connection> KvRestClient::newConnection() {
  return std::make_unique<Connection>(endpoint_, tls_ ? &tls_->context : nullptr);
}

std::unique_ptr<KvRestClient::Connection> KvRestClient::takeIdle() {
  std::lock_guard lock(mutex_);
  if (idle_.empty()) return nullptr;
  auto connection = std::move(idle_.back());
  idle_.pop_back();
  return connection;
}

void KvRestClient::giveBack(std::unique_ptr<Connection> connection) {
  std::lock_guard lock(mutex_);
  if (idle_.size() < kMaxIdleConnections) idle_.push_back(std::move(connection));
}

Reply KvRestClient::command(const std::vector<std::string>& arguments) {
  if (arguments.empty()) throw RedisError("empty Redis command");
  boost::json::array words;
  for (const auto& argument : arguments) words.emplace_back(argument);

  Request request{http::verb::post, endpoint_.target, 11};
  request.set(http::field::host, endpoint_.host);
  request.set(http::field::authorization, "Bearer " + token_);
  request.set(http::field::content_type, "application/json");
  request.keep_alive(true);
  request.body() = boost::json::serialize(words);
  request.prepare_payload();

  auto connection = takeIdle();
  const bool reused = connection != nullptr;
  if (!connection) connection = newConnection();
  Response response;
  try {
    try {
      response = connection->exchange(request, timeouts_);
    } catch (const boost::system::system_error& failure) {
      if (!reused || !closedWhileIdle(failure.code())) throw;
      connection = newConnection();
      response = connection->exchange(request, timeouts_);
    }
  } catch (const boost::system::system_error& failure) {
    const bool timedOut = failure.code() == beast::error::timeout;
    throw RedisError(std::string("KV REST API ") +
                     (timedOut ? "timed out" : "unreachable: " + failure.code().message()));
  }
  if (connection->reusable()) giveBack(std::move(connection));
  return readAnswer(response);
}

}  // namespace tavrel::redis
