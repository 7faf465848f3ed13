#pragma once
// The Engine.IO endpoint on the HTTP server: handshakes, long-polling requests, WebSocket connections and
// upgrades, the protocol's HTTP errors, and the limit of sessions per client address.
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "core/http_server.hpp"
#include "realtime/engine/options.hpp"
#include "realtime/engine/session.hpp"

namespace tavrel::realtime::engine {

class Server : public http::AsyncEndpoint, public std::enable_shared_from_this<Server> {
 public:
  // Called on the new session's strand before any of its packets is handled.
  using ConnectionHandler = std::function<void(const std::shared_ptr<Session>&)>;

  Server(boost::asio::io_context& io, Options options);

  void on_connection(ConnectionHandler handler) { on_connection_ = std::move(handler); }
  const Options& options() const { return *options_; }
  std::size_t session_count() const;

  bool wants(const http::Request& request) const override;
  void handle(http::Request request, std::string remote_address, std::function<void(http::Response)> respond) override;
  void upgrade(boost::beast::tcp_stream stream, http::Request request, std::string remote_address) override;
  // Closes every session and waits a moment for them to go.
  void shutdown() override;

 private:
  struct Query {
    std::string eio;
    std::string transport;
    std::string sid;
  };
  static Query read_query(const http::Request& request);
  // Adds the CORS headers the request calls for.
  Respond with_cors(const http::Request& request, std::function<void(http::Response)> respond) const;
  // A new session registered under a fresh sid; null when the address holds too many.
  std::shared_ptr<Session> open_session(const http::Request& request, const std::string& remote_address);
  std::shared_ptr<Session> find(const std::string& sid) const;
  void forget(const std::string& sid, const std::string& address_key);
  void refuse_upgrade(boost::beast::tcp_stream stream, http::Response response);

  boost::asio::io_context& io_;
  std::shared_ptr<const Options> options_;
  ConnectionHandler on_connection_;
  mutable std::mutex mutex_;
  std::condition_variable all_closed_;
  std::unordered_map<std::string, std::shared_ptr<Session>> sessions_;
  std::unordered_map<std::string, std::size_t> per_address_;
  bool stopping_ = false;
};

// A random id of 20 URL-safe characters (120 bits).
std::string random_id();

}  // namespace tavrel::realtime::engine
