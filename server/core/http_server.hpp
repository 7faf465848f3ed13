#pragma once
// Asynchronous HTTP/1.1 server on Boost.Beast. Network threads only read and write: every request is
// answered on the worker pool, so store calls never stall a network thread. Slow waits (outgoing AI
// calls, bcrypt) leave the worker pool too: their handlers defer the answer (RequestContext::defer)
// to pools of their own. A full worker queue answers 503 with Retry-After.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include <boost/asio.hpp>
#include <boost/beast/core/tcp_stream.hpp>

#include "core/config.hpp"
#include "core/request_context.hpp"
#include "core/task_pool.hpp"

namespace tavrel::http {

// Requests the server hands over instead of answering them on the worker pool: the real-time channel
// keeps long-polling requests open and takes WebSocket connections over.
class AsyncEndpoint {
 public:
  virtual ~AsyncEndpoint() = default;
  virtual bool wants(const Request& request) const = 0;
  // Called on a network thread; must not block. `respond` must be called exactly once, from any thread.
  // `remote_address` is the client's address by client_address() (request_context.hpp).
  virtual void handle(Request request, std::string remote_address, std::function<void(Response)> respond) = 0;
  // A WebSocket upgrade request: the endpoint owns the stream from now on.
  virtual void upgrade(boost::beast::tcp_stream stream, Request request, std::string remote_address) = 0;
  // The server is stopping: close whatever is held open.
  virtual void shutdown() {}
};

// What the server may read of a request's body, decided from its header before any of the body is read.
struct BodyAdmission {
  std::optional<Response> refusal;  // answered at once: the body is never read
  std::size_t body_limit = 0;       // the largest body; 0 keeps the ordinary limit (Config::max_body_bytes)
  std::shared_ptr<void> hold;       // kept while the body is read (an upload slot of the client's address)
  // Not empty: the body is written to an unnamed file in this folder as it is read, not held in memory.
  std::filesystem::path spool_folder;
};
// Decides on requests that may carry a file (multipart forms); runs on a worker thread. Every other
// request may send at most the ordinary body limit.
using BodyAdmitter = std::function<BodyAdmission(RequestContext&)>;

// Answers one request; runs on a worker thread.
using AppHandler = std::function<Response(RequestContext&)>;
// Answers on the network thread the requests that need neither the store nor an outside service
// (files held in memory, the health check); nullopt hands the request on to the worker pool.
// Must not block.
using QuickHandler = std::function<std::optional<Response>(RequestContext&)>;

class HttpServer {
 public:
  HttpServer(const Config& config, AppHandler handler);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  void set_async_endpoint(std::shared_ptr<AsyncEndpoint> endpoint);
  // Set before start().
  void set_quick_handler(QuickHandler handler);
  // Set before start(); without one no request may send more than the ordinary body limit.
  void set_body_admitter(BodyAdmitter admitter);
  // Binds the listening socket; throws std::system_error when the address is taken. Returns the bound port.
  std::uint16_t listen(const std::string& host, std::uint16_t port);
  // Starts the network threads; returns at once.
  void start();
  // Graceful stop: no new connections, in-flight requests finish and are answered, idle connections close.
  void stop(std::chrono::milliseconds grace = std::chrono::seconds(10));

  boost::asio::io_context& io() { return io_; }
  // The worker threads, for work that is not an HTTP request (real-time events); requests go
  // through the bounded queue.
  boost::asio::thread_pool& workers() { return workers_.pool(); }
  // Requests on the worker pool (queued or running) and how many it holds at most.
  std::size_t worker_load() const { return workers_.load(); }
  std::size_t worker_capacity() const { return workers_.capacity(); }

  struct Shared;  // state the connections share

 private:
  void accept();
  static bool is_out_of_descriptors(const boost::system::error_code& ec);
  void pause_accepting();

  Config config_;
  boost::asio::io_context io_;
  // Keeps the network threads running while requests are answered on the worker pool, including
  // after the listening socket has closed during a stop.
  std::optional<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> io_work_;
  TaskPool workers_;
  boost::asio::ip::tcp::acceptor acceptor_;
  // Runs on the acceptor's strand: the pause before accepting again when out of file descriptors.
  boost::asio::steady_timer accept_timer_;
  std::chrono::milliseconds accept_pause_{0};
  std::chrono::steady_clock::time_point last_shortage_note_{};
  std::shared_ptr<Shared> shared_;
  std::vector<std::thread> threads_;
  bool stopped_ = false;
};

}  // namespace tavrel::http
