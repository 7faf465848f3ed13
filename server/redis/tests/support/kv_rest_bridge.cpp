/*
 * Answers HTTP requests by running their JSON commands on a real Redis, so that the HTTP client
 * can be tested locally. An accept loop starts one coroutine per connection, which reads and
 * answers requests in turn until the peer no longer keeps the connection alive. The coroutines
 * share one thread and the Redis call blocks it, so a slow command holds up the other connections
 * too.
 */
#include "kv_rest_bridge.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

namespace tavrel::testing {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

http::response<http::string_body> answer(http::status status, const boost::json::object& body,
                                         unsigned version) {
  http::response<http::string_body> response{status, version};
  response.set(http::field::content_type, "application/json");
  response.body() = boost::json::serialize(body);
  // Sets Content-Length from the body, so it must come after the body is filled; on a kept-alive
  // connection the client needs it to find the end of the answer.
  response.prepare_payload();
  return response;
}

http::response<http::string_body> handle(const http::request<http::string_body>& request,
                                         const std::string& token, redis::RespClient& redis) {
  const auto version = request.version();
  // Checked before the body is parsed, so a wrong token gets 401 whatever was sent.
  if (request[http::field::authorization] != "Bearer " + token) {
    return answer(http::status::unauthorized, {{"error", "Unauthorized"}}, version);
  }
  boost::system::error_code failed;
  auto body = boost::json::parse(request.body(), failed);
  // The order matters: as_array() may be called only once is_array() has held.
  if (request.method() != http::verb::post || failed || !body.is_array() || body.as_array().empty()) {
    return answer(http::status::bad_request, {{"error", "ERR expected a JSON array command"}}, version);
  }
  std::vector<std::string> words;
  for (const auto& word : body.as_array()) {
    if (word.is_string()) {
      words.emplace_back(word.as_string());
    } else if (word.is_number()) {
      // Redis takes words as texts, so the number 5 is passed on as "5".
      words.push_back(boost::json::serialize(word));
    } else {
      return answer(http::status::bad_request, {{"error", "ERR command words must be texts or numbers"}},
                    version);
    }
  }
  try {
    return answer(http::status::ok, {{"result", redis.command(words)}}, version);
  } catch (const redis::RedisError& error) {
    // A store error becomes an ordinary answer with status 400, so the HTTP connection lives on.
    return answer(http::status::bad_request, {{"error", error.what()}}, version);
  }
}

asio::awaitable<void> serve(tcp::socket socket, const std::string& token, redis::RespClient& redis) {
  beast::tcp_stream stream(std::move(socket));
  // Kept outside the loop because a read may already take in bytes of the next request.
  beast::flat_buffer buffer;
  try {
    for (;;) {
      // A fresh message for each turn; reading into the last one would mix two requests.
      http::request<http::string_body> request;
      co_await http::async_read(stream, buffer, request, asio::use_awaitable);
      auto response = handle(request, token, redis);
      response.keep_alive(request.keep_alive());
      co_await http::async_write(stream, response, asio::use_awaitable);
      if (!request.keep_alive()) break;
    }
  } catch (const std::exception&) {
    // The client went away.
  }
  boost::system::error_code ignored;
  stream.socket().shutdown(tcp::socket::shutdown_both, ignored);
}

asio::awaitable<void> acceptLoop(tcp::acceptor& acceptor, const std::string& token,
                                 redis::RespClient& redis) {
  for (;;) {
    auto socket = co_await acceptor.async_accept(asio::use_awaitable);
    // The coroutine holds only references to the token and the Redis client. Both are members of
    // the bridge, which must outlive the running coroutines.
    asio::co_spawn(acceptor.get_executor(), serve(std::move(socket), token, redis), asio::detached);
  }
}

}  // namespace

// Port 0 lets the system choose. The acceptor is listening once constructed, so url() is valid and
// clients can queue before the thread runs. The accept loop is queued before the thread starts,
// because run() returns at once when there is no work.
KvRestBridge::KvRestBridge(const std::string& redisUrl, std::string token)
    : acceptor_(io_, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)),
      token_(std::move(token)),
      redis_(redis::parseRedisUrl(redisUrl), redis::RedisTimeouts{}) {
  asio::co_spawn(io_, acceptLoop(acceptor_, token_, redis_), asio::detached);
  thread_ = std::thread([this] { io_.run(); });
}

KvRestBridge::~KvRestBridge() {
  // The accept loop has no end of its own, so without stop() the join would wait forever. The join
  // must finish before the members used by the thread are destroyed.
  io_.stop();
  thread_.join();
}

std::string KvRestBridge::url() const {
  return "http://127.0.0.1:" + std::to_string(acceptor_.local_endpoint().port()) + "/";
}

}  // namespace tavrel::testing
