// A Socket.IO test server on the real-time engine of tavrel-server, configured like the protocol's
// reference test server: port 3000, ping interval 300 ms, ping time-out 200 ms, max payload 1000000,
// connect time-out 1000 ms, CORS for any origin. On connection to "/" and "/custom" it emits "auth"
// with the handshake's auth object; "message" comes back as "message-back" with the same arguments and
// "message-with-ack" is acknowledged with them.
//
// Beside it, at /engine.io/, a bare Engine.IO server with the same settings: every message, text or
// binary, goes back to its sender as it came.
//
//   tavrel-conformance-server [--host HOST] [--port PORT]
#include <signal.h>

#include <charconv>
#include <iostream>
#include <string>

#include "core/http_server.hpp"
#include "core/responses.hpp"
#include "realtime/engine/server.hpp"
#include "realtime/socket/server.hpp"

using namespace tavrel;
using namespace tavrel::realtime;

namespace {

// Sends every message of a session back to it.
class Echo : public engine::Listener {
 public:
  explicit Echo(std::weak_ptr<engine::Session> session) : session_(std::move(session)) {}
  void on_message(engine::Packet packet) override {
    if (auto session = session_.lock()) session->send(std::vector<engine::Packet>{std::move(packet)});
  }
  void on_close(const std::string&) override {}

 private:
  std::weak_ptr<engine::Session> session_;
};

// Hands each request to the first endpoint that wants it.
class Endpoints : public http::AsyncEndpoint {
 public:
  explicit Endpoints(std::vector<std::shared_ptr<http::AsyncEndpoint>> endpoints) : endpoints_(std::move(endpoints)) {}
  bool wants(const http::Request& request) const override { return find(request) != nullptr; }
  void handle(http::Request request, std::string remote_address, std::function<void(http::Response)> respond) override {
    find(request)->handle(std::move(request), std::move(remote_address), std::move(respond));
  }
  void upgrade(boost::beast::tcp_stream stream, http::Request request, std::string remote_address) override {
    find(request)->upgrade(std::move(stream), std::move(request), std::move(remote_address));
  }
  void shutdown() override {
    for (auto& endpoint : endpoints_) endpoint->shutdown();
  }

 private:
  http::AsyncEndpoint* find(const http::Request& request) const {
    for (const auto& endpoint : endpoints_) {
      if (endpoint->wants(request)) return endpoint.get();
    }
    return nullptr;
  }
  std::vector<std::shared_ptr<http::AsyncEndpoint>> endpoints_;
};

void serve_namespace(socket::Namespace& nsp) {
  nsp.on_connection([](const socket::SocketPtr& s) {
    s->emit("auth", boost::json::array{s->auth()});
    s->on("message", [](const socket::SocketPtr& s, socket::Message m, const socket::Ack&) {
      s->emit("message-back", std::move(m.args), std::move(m.buffers));
    });
    s->on("message-with-ack", [](const socket::SocketPtr&, socket::Message m, const socket::Ack& ack) {
      if (ack) ack(std::move(m));
    });
  });
}

}  // namespace

int main(int argc, char** argv) {
  std::string host = "127.0.0.1";
  unsigned port = 3000;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string flag = argv[i];
    std::string value = argv[i + 1];
    if (flag == "--host") {
      host = value;
    } else if (flag == "--port") {
      auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), port);
      if (ec != std::errc{} || end != value.data() + value.size() || port > 65535) {
        std::cerr << "--port must be a number between 0 and 65535\n";
        return 2;
      }
    } else {
      std::cerr << "usage: tavrel-conformance-server [--host HOST] [--port PORT]\n";
      return 2;
    }
  }
  if (argc % 2 == 0) {
    std::cerr << "usage: tavrel-conformance-server [--host HOST] [--port PORT]\n";
    return 2;
  }

  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  Config config;
  config.io_threads = 2;  // more than one network thread, as in tavrel-server
  config.worker_threads = 1;
  config.allowed_origins = {"*"};  // the protocol suites connect from any origin
  http::HttpServer server(config, [](http::RequestContext&) { return http::error_response(404, "Not found"); });

  engine::Options options;
  options.ping_interval = std::chrono::milliseconds(300);
  options.ping_timeout = std::chrono::milliseconds(200);
  options.max_payload = 1000000;
  options.cors_any_origin = true;
  options.max_connections_per_address = 100000;
  auto engine = std::make_shared<engine::Server>(server.io(), options);
  auto io = std::make_shared<socket::Server>(engine, socket::ServerOptions{std::chrono::milliseconds(1000)});
  io->attach();
  serve_namespace(io->of("/"));
  serve_namespace(io->of("/custom"));

  options.path = "/engine.io/";
  auto bare = std::make_shared<engine::Server>(server.io(), options);
  bare->on_connection([](const std::shared_ptr<engine::Session>& session) {
    session->set_listener(std::make_shared<Echo>(session));
  });
  server.set_async_endpoint(std::make_shared<Endpoints>(std::vector<std::shared_ptr<http::AsyncEndpoint>>{engine, bare}));

  try {
    const auto bound = server.listen(host, static_cast<std::uint16_t>(port));
    server.start();
    std::cout << "conformance server listening on http://" << host << ":" << bound << std::endl;
  } catch (const std::exception& e) {
    std::cerr << "cannot listen on " << host << ":" << port << ": " << e.what() << "\n";
    return 1;
  }
  int signal = 0;
  sigwait(&signals, &signal);
  server.stop(std::chrono::seconds(2));
  return 0;
}
