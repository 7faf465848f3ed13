#include "core/http_server.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <deque>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/http/file_body.hpp>
#include <filesystem>
#include <boost/beast/websocket/rfc6455.hpp>
#include <iostream>

#include "base/metrics.hpp"
#include "core/offload.hpp"
#include "core/origin_policy.hpp"
#include "core/request_checks.hpp"
#include "core/responses.hpp"

namespace tavrel::http {

namespace asio = boost::asio;
namespace beast = boost::beast;
using tcp = asio::ip::tcp;

struct HttpServer::Shared {
  Config config;
  AppHandler handler;
  QuickHandler quick;
  BodyAdmitter admit_body;
  TaskPool* workers = nullptr;
  std::shared_ptr<AsyncEndpoint> async_endpoint;
  OriginPolicy origins;
  std::atomic<bool> stopping{false};

  // Live connections, so that a stop can close the idle ones and wait for the busy ones.
  std::mutex mutex;
  std::condition_variable drained;
  std::uint64_t next_id = 0;
  std::unordered_map<std::uint64_t, std::weak_ptr<class Connection>> connections;
};

namespace {

Response internal_error() {
  return error_response(500, "Internal server error");
}

// Every worker is busy and the queue in front of them is full.
Response server_busy() {
  return busy_response("The server is busy, please try again in a moment", 2);
}

// The status line and headers of a response, as they go on the wire.
std::string head_text(const Response& head) {
  std::string text = "HTTP/1.1 " + std::to_string(head.result_int()) + " " + std::string(head.reason()) + "\r\n";
  for (const auto& field : head) {
    text.append(field.name_string()).append(": ").append(field.value()).append("\r\n");
  }
  return text + "\r\n";
}

// Bytes of a streamed answer that may wait for a slow reader before the client counts as gone.
constexpr std::size_t kMaxQueuedStreamBytes = 4 * 1024 * 1024;

// Programs the process starts (a web view's helper processes, say) must not inherit our sockets.
void close_on_exec(int fd) {
  int flags = ::fcntl(fd, F_GETFD);
  if (flags >= 0) ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
}

// An unnamed file for a body read to disk: made in `folder` and unlinked at once, so that it goes
// with its last descriptor however the request ends. Null when no file can be made there.
std::shared_ptr<beast::file_posix> open_body_spool(const std::filesystem::path& folder) {
  std::error_code fs_error;
  std::filesystem::create_directories(folder, fs_error);
  static std::atomic<std::uint64_t> counter{0};
  for (int attempt = 0; attempt < 3; ++attempt) {
    const auto path = folder / (".incoming-" + std::to_string(::getpid()) + "-" + std::to_string(++counter) + ".part");
    auto file = std::make_shared<beast::file_posix>();
    beast::error_code ec;
    file->open(path.c_str(), beast::file_mode::write_new, ec);
    if (ec) continue;
    std::filesystem::remove(path, fs_error);
    close_on_exec(file->native_handle());
    return file;
  }
  return nullptr;
}

// Reads a spooled body back; false when the file cannot be read whole.
bool read_body_spool(beast::file_posix& file, std::string& body) {
  beast::error_code ec;
  const auto size = file.size(ec);
  if (!ec) file.seek(0, ec);
  if (ec) return false;
  body.resize(static_cast<std::size_t>(size));
  std::size_t done = 0;
  while (done < body.size()) {
    const auto n = file.read(body.data() + done, body.size() - done, ec);
    if (ec || n == 0) return false;
    done += n;
  }
  return true;
}

}  // namespace

class Connection : public ReplySink, public std::enable_shared_from_this<Connection> {
 public:
  Connection(tcp::socket socket, std::shared_ptr<HttpServer::Shared> shared)
      : stream_(std::move(socket)), shared_(std::move(shared)) {
    beast::error_code ec;
    auto endpoint = stream_.socket().remote_endpoint(ec);
    remote_ = ec ? "unknown" : endpoint.address().to_string();
    metrics::process().http_connections.add();
  }

  void start() {
    {
      std::lock_guard lock(shared_->mutex);
      id_ = ++shared_->next_id;
      shared_->connections[id_] = weak_from_this();
    }
    asio::dispatch(stream_.get_executor(), [self = shared_from_this()] { self->read_header(); });
  }

  ~Connection() {
    metrics::process().http_connections.sub();
    std::lock_guard lock(shared_->mutex);
    shared_->connections.erase(id_);
    shared_->drained.notify_all();
  }

  // Called when the process is out of file descriptors: closes the connection unless a request is in
  // progress on it.
  void close_if_idle() {
    asio::dispatch(stream_.get_executor(), [self = shared_from_this()] {
      if (!self->busy_) self->close();
    });
  }

  // Called by a stop: an idle connection closes now, a busy one after its answer is written.
  void close_when_idle() {
    asio::dispatch(stream_.get_executor(), [self = shared_from_this()] {
      self->closing_ = true;
      if (!self->busy_) self->close();
    });
  }

 private:
  void read_header() {
    if (closing_) return close();
    parser_.emplace();
    parser_->header_limit(static_cast<std::uint32_t>(shared_->config.max_header_bytes));
    // No limit while the header is read: the limit is chosen from the header (admit_body), and the parser
    // would otherwise measure a Content-Length against the ordinary limit before it is chosen.
    parser_->body_limit(boost::none);
    stream_.expires_after(std::chrono::seconds(first_request_ ? shared_->config.header_timeout_seconds
                                                              : shared_->config.idle_timeout_seconds));
    beast::http::async_read_header(
        stream_, buffer_, *parser_,
        [self = shared_from_this()](beast::error_code ec, std::size_t) { self->on_header(ec); });
  }

  void on_header(beast::error_code ec) {
    first_request_ = false;
    if (ec) return on_read_error(ec);
    busy_ = true;
    auto& req = parser_->get();
    // One spelling of every path from here on: rate limits, the request chain and the router compare it.
    auto canonical = canonical_target(req.target());
    if (!canonical) return send_and_close(error_response(400, "Bad request: malformed address"));
    if (*canonical != req.target()) req.target(*canonical);
    if (shared_->async_endpoint && shared_->async_endpoint->wants(req) && beast::websocket::is_upgrade(req)) {
      // A page of another site may not open a socket here with the visitor's cookies.
      if (!shared_->origins.allows(req, is_secure(req))) return send_and_close(foreign_origin_response());
      stream_.expires_never();
      const std::string client = client_address(req, remote_, shared_->config.trust_proxy);
      shared_->async_endpoint->upgrade(std::move(stream_), parser_->release(), client);
      return;
    }
    if (may_carry_file(req) && shared_->admit_body) return admit_body();
    continue_body(BodyAdmission{});
  }

  // A file comes as a multipart form.
  static bool may_carry_file(const Request& req) {
    return (req.method() == Verb::post || req.method() == Verb::put || req.method() == Verb::patch) &&
           beast::iequals(req[beast::http::field::content_type].substr(0, 19), "multipart/form-data");
  }

  // The admitter may ask the store (is the sender signed in?): it runs on the worker pool, and the body
  // waits unread in the socket meanwhile.
  void admit_body() {
    const Request& req = parser_->get();
    auto ctx = std::make_shared<RequestContext>(Request(req.base()),
                                                client_address(req, remote_, shared_->config.trust_proxy),
                                                is_secure(req));
    stream_.expires_never();
    auto task = [self = shared_from_this(), ctx] {
      BodyAdmission decision;
      try {
        decision = self->shared_->admit_body(*ctx);
      } catch (const std::exception& e) {
        std::cerr << "Unhandled error while admitting a request body: " << e.what() << std::endl;
        decision.refusal = internal_error();
      }
      std::shared_ptr<beast::file_posix> spool;
      if (!decision.refusal && !decision.spool_folder.empty()) {
        spool = open_body_spool(decision.spool_folder);
        if (!spool) decision.refusal = error_response(503, "The upload cannot be received right now, please try again");
      }
      asio::post(self->stream_.get_executor(), [self, decision = std::move(decision), spool]() mutable {
        self->continue_body(std::move(decision), std::move(spool));
      });
    };
    if (!shared_->workers->try_post(std::move(task))) {
      metrics::process().http_busy_refusals.add();
      send_and_close(server_busy());
    }
  }

  void continue_body(BodyAdmission decision, std::shared_ptr<beast::file_posix> spool = nullptr) {
    if (decision.refusal) return send_and_close(std::move(*decision.refusal));
    const std::size_t limit = decision.body_limit ? decision.body_limit : shared_->config.max_body_bytes;
    parser_->body_limit(limit);
    // A declared length is measured here; a chunked body is measured as it comes.
    if (auto length = parser_->content_length(); length && *length > limit) {
      return send_and_close(error_response(413, "Payload too large"));
    }
    body_hold_ = std::move(decision.hold);
    const auto& req = parser_->get();
    const bool expects_continue = beast::iequals(req[beast::http::field::expect], "100-continue");
    const unsigned version = req.version();
    if (spool) {
      // A large body goes to a file while it is read, not into memory.
      file_parser_.emplace(std::move(*parser_));
      file_parser_->body_limit(limit);
      beast::error_code ec;
      file_parser_->get().body().reset(std::move(*spool), ec);
      if (ec) return send_and_close(internal_error());
    }
    if (expects_continue) {
      auto cont = std::make_shared<beast::http::response<beast::http::empty_body>>(
          beast::http::status::continue_, version);
      beast::http::async_write(stream_, *cont,
                               [self = shared_from_this(), cont](beast::error_code ec, std::size_t) {
                                 if (ec) return self->close();
                                 self->read_body();
                               });
      return;
    }
    read_body();
  }

  bool is_secure(const Request& req) const {
    return shared_->config.trust_proxy && beast::iequals(req["x-forwarded-proto"], "https");
  }

  void read_body() {
    stream_.expires_after(std::chrono::seconds(shared_->config.body_timeout_seconds));
    if (file_parser_) {
      beast::http::async_read(stream_, buffer_, *file_parser_,
                              [self = shared_from_this()](beast::error_code ec, std::size_t) {
                                if (ec) return self->on_read_error(ec);
                                self->on_spooled_request();
                              });
      return;
    }
    beast::http::async_read(stream_, buffer_, *parser_,
                            [self = shared_from_this()](beast::error_code ec, std::size_t) {
                              if (ec) return self->on_read_error(ec);
                              self->on_request();
                            });
  }

  void on_read_error(beast::error_code ec) {
    using he = beast::http::error;
    if (ec == he::body_limit) return send_and_close(error_response(413, "Payload too large"));
    if (ec == he::header_limit) return send_and_close(error_response(431, "Request header fields too large"));
    if (ec == beast::http::error::end_of_stream || ec == asio::error::operation_aborted ||
        ec == beast::error::timeout || ec == asio::error::eof || ec == asio::error::connection_reset) {
      return close();
    }
    if (ec.category() == beast::http::make_error_code(he::bad_target).category()) {
      return send_and_close(error_response(400, "Bad request"));
    }
    close();
  }

  void on_request() { handle_request(parser_->release()); }

  // The body is in an unnamed file: the worker reads it back before the request is answered.
  void on_spooled_request() {
    auto message = file_parser_->release();
    file_parser_.reset();
    auto spool = std::make_shared<beast::file_posix>(std::move(message.body().file()));
    handle_request(Request(std::move(message.base())), std::move(spool));
  }

  void handle_request(Request req, std::shared_ptr<beast::file_posix> spool = nullptr) {
    body_hold_.reset();  // the body is in: its upload slot is free again
    const bool keep_alive = req.keep_alive();
    const bool head = req.method() == Verb::head;
    head_request_ = head;
    auto reply = [self = shared_from_this(), keep_alive, head](Response res) {
      asio::post(self->stream_.get_executor(), [self, res = std::move(res), keep_alive, head]() mutable {
        self->write(std::move(res), keep_alive, head);
      });
    };
    // Rate limits and per-address caps key on this, never on a header the client chose.
    std::string client = client_address(req, remote_, shared_->config.trust_proxy);
    const bool secure = is_secure(req);
    if (spool) {
      // The answer may take long on the worker pool: no time limit until it is written.
      stream_.expires_never();
      auto request = std::make_shared<Request>(std::move(req));
      return run_on_worker([request, spool, client = std::move(client), secure,
                            reply]() mutable -> std::shared_ptr<RequestContext> {
        if (!read_body_spool(*spool, request->body())) {
          reply(internal_error());
          return nullptr;
        }
        spool.reset();
        return std::make_shared<RequestContext>(std::move(*request), std::move(client), secure);
      }, reply);
    }
    if (shared_->async_endpoint && shared_->async_endpoint->wants(req)) {
      // A page of another site may not use the real-time channel with the visitor's cookies.
      if (!shared_->origins.allows(req, secure)) return reply(foreign_origin_response());
      stream_.expires_never();
      shared_->async_endpoint->handle(std::move(req), std::move(client), std::move(reply));
      return;
    }
    RequestContext local(std::move(req), std::move(client), secure);
    if (shared_->quick) {
      std::optional<Response> quick;
      try {
        quick = shared_->quick(local);
      } catch (const std::exception& e) {
        std::cerr << "Unhandled error while answering a request: " << e.what() << std::endl;
        quick = internal_error();
      }
      // Answered here: the write sets its own time limit.
      if (quick) return write(std::move(*quick), keep_alive, head);
    }
    // The answer may take long on the worker pool: no time limit until it is written.
    stream_.expires_never();
    // Shared: a handler may defer the answer, and the deferred reply keeps the context alive.
    auto shared_ctx = std::make_shared<RequestContext>(std::move(local));
    run_on_worker([shared_ctx]() mutable { return std::move(shared_ctx); }, reply);
  }

  // Answers on the worker pool the request that `make_context` gives there (null: it answered already).
  template <class MakeContext, class Reply>
  void run_on_worker(MakeContext make_context, Reply reply) {
    auto task = [self = shared_from_this(), make_context = std::move(make_context), reply]() mutable {
      Response res;
      std::shared_ptr<RequestContext> ctx;
      try {
        ctx = make_context();
        if (!ctx) return;
        ctx->set_reply_sink(self);
        res = self->shared_->handler(*ctx);
      } catch (const std::exception& e) {
        std::cerr << "Unhandled error while answering a request: " << e.what() << std::endl;
        res = internal_error();
      } catch (...) {
        res = internal_error();
      }
      // The handler handed the answer to work that sends it later (a dropped one sends 500).
      if (ctx && ctx->deferred()) return;
      reply(std::move(res));
    };
    if (!shared_->workers->try_post(std::move(task))) {
      metrics::process().http_busy_refusals.add();
      reply(server_busy());
    }
  }

  // --- answers given later (ReplySink) ---------------------------------------------------------
  // A deferred answer ends the connection: a read watches for the client leaving meanwhile, and
  // closing afterwards keeps that read from meeting the next request.
  void send_whole(Response res) override {
    asio::post(stream_.get_executor(), [self = shared_from_this(), res = std::move(res)]() mutable {
      self->write(std::move(res), false, self->head_request_);
    });
  }

  void send_head(Response head) override {
    asio::post(stream_.get_executor(), [self = shared_from_this(), head = std::move(head)]() mutable {
      head.erase(Field::content_length);
      head.chunked(true);
      head.keep_alive(false);
      self->streaming_ = true;
      self->queue_raw(head_text(head));
    });
  }

  void send_piece(std::string piece) override {
    asio::post(stream_.get_executor(), [self = shared_from_this(), piece = std::move(piece)]() mutable {
      if (!self->streaming_ || self->head_request_ || piece.empty()) return;
      std::string chunk = fmt_hex(piece.size()) + "\r\n";
      chunk += piece;
      chunk += "\r\n";
      self->queue_raw(std::move(chunk));
    });
  }

  void send_end() override {
    asio::post(stream_.get_executor(), [self = shared_from_this()] {
      if (!self->streaming_) return;
      self->stream_ending_ = true;
      self->queue_raw(self->head_request_ ? std::string{} : std::string("0\r\n\r\n"));
    });
  }

  void send_break_off() override {
    asio::post(stream_.get_executor(), [self = shared_from_this()] {
      if (!self->streaming_) return;
      self->stream_ending_ = true;
      self->queue_raw(std::string{});  // closes once the pieces before it are written
    });
  }

  void watch_close(std::function<void()> on_gone) override {
    asio::post(stream_.get_executor(), [self = shared_from_this(), on_gone = std::move(on_gone)]() mutable {
      self->on_gone_ = std::move(on_gone);
      self->watch();
    });
  }

 private:
  static std::string fmt_hex(std::size_t n) {
    char text[32];
    int len = std::snprintf(text, sizeof text, "%zx", n);
    return std::string(text, static_cast<std::size_t>(len));
  }

  void client_gone() {
    if (auto callback = std::exchange(on_gone_, nullptr)) callback();
  }

  // Reads (and drops) whatever the client sends while its answer is pending; the end of the stream
  // means it went away.
  void watch() {
    stream_.async_read_some(buffer_.prepare(4096), [self = shared_from_this()](beast::error_code ec, std::size_t) {
      if (ec) return self->client_gone();
      self->watch();
    });
  }

  void queue_raw(std::string bytes) {
    queued_bytes_ += bytes.size();
    if (queued_bytes_ > kMaxQueuedStreamBytes) {
      client_gone();
      return close();
    }
    out_.push_back(std::move(bytes));
    flush();
  }

  void flush() {
    if (writing_ || out_.empty()) return;
    writing_ = true;
    asio::async_write(stream_, asio::buffer(out_.front()), [self = shared_from_this()](beast::error_code ec, std::size_t) {
      self->writing_ = false;
      self->queued_bytes_ -= self->out_.front().size();
      self->out_.pop_front();
      if (ec) {
        self->client_gone();
        return self->close();
      }
      if (self->out_.empty() && self->stream_ending_) {
        self->busy_ = false;
        return self->close();
      }
      self->flush();
    });
  }

  void write(Response res, bool keep_alive, bool head) {
    res.keep_alive(keep_alive && !closing_ && !shared_->stopping);
    if (head) {
      auto length = res.body().size();
      res.body().clear();
      if (!res.has_content_length() && !res.chunked()) res.content_length(length);
    }
    auto msg = std::make_shared<Response>(std::move(res));
    stream_.expires_after(std::chrono::seconds(shared_->config.body_timeout_seconds));
    beast::http::async_write(stream_, *msg,
                             [self = shared_from_this(), msg](beast::error_code ec, std::size_t) {
                               self->busy_ = false;
                               if (!ec && self->lingering_) return self->linger();
                               if (ec || !msg->keep_alive()) return self->close();
                               self->read_header();
                             });
  }

  void send_and_close(Response res) {
    busy_ = true;
    closing_ = true;
    lingering_ = true;
    write(std::move(res), false, false);
  }

  // After an early answer (413, 431) the client may still be sending: read and drop its bytes for a
  // moment so that closing does not reset the connection before the client has read the answer.
  void linger() {
    beast::error_code ec;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ec);
    stream_.expires_after(std::chrono::seconds(2));
    auto sink = std::make_shared<std::array<char, 16384>>();
    drain(sink, 0);
  }

  void drain(std::shared_ptr<std::array<char, 16384>> sink, std::size_t total) {
    stream_.async_read_some(asio::buffer(*sink),
                            [self = shared_from_this(), sink, total](beast::error_code ec, std::size_t n) {
                              if (ec || total + n > 64 * 1024 * 1024) return self->stream_.close();
                              self->drain(sink, total + n);
                            });
  }

  void close() {
    beast::error_code ec;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ec);
    stream_.close();
  }

  beast::tcp_stream stream_;
  beast::flat_buffer buffer_;
  std::optional<beast::http::request_parser<beast::http::string_body>> parser_;
  // Reads a large body into an unnamed file instead (continue_body).
  std::optional<beast::http::request_parser<beast::http::file_body>> file_parser_;
  std::shared_ptr<HttpServer::Shared> shared_;
  std::string remote_;
  std::uint64_t id_ = 0;
  bool busy_ = false;
  bool closing_ = false;
  bool first_request_ = true;
  bool lingering_ = false;
  bool head_request_ = false;
  // A streamed answer: raw bytes waiting to be written, one write at a time.
  bool streaming_ = false;
  bool stream_ending_ = false;
  bool writing_ = false;
  std::size_t queued_bytes_ = 0;
  std::deque<std::string> out_;
  std::function<void()> on_gone_;
  // Held from the body's admission until the body is read whole (or the connection ends).
  std::shared_ptr<void> body_hold_;
};

HttpServer::HttpServer(const Config& config, AppHandler handler)
    : config_(config),
      io_(config.io_threads),
      workers_(static_cast<std::size_t>(config.worker_threads), static_cast<std::size_t>(config.worker_queue_limit)),
      acceptor_(asio::make_strand(io_)),
      accept_timer_(acceptor_.get_executor()),
      shared_(std::make_shared<Shared>()) {
  shared_->config = config;
  shared_->origins = OriginPolicy(config.allowed_origins);
  shared_->handler = std::move(handler);
  shared_->workers = &workers_;
}

HttpServer::~HttpServer() {
  stop(std::chrono::seconds(1));
}

void HttpServer::set_quick_handler(QuickHandler handler) {
  shared_->quick = std::move(handler);
}

void HttpServer::set_body_admitter(BodyAdmitter admitter) {
  shared_->admit_body = std::move(admitter);
}

void HttpServer::set_async_endpoint(std::shared_ptr<AsyncEndpoint> endpoint) {
  shared_->async_endpoint = std::move(endpoint);
}

std::uint16_t HttpServer::listen(const std::string& host, std::uint16_t port) {
  tcp::endpoint endpoint(asio::ip::make_address(host), port);
  try {
    acceptor_.open(endpoint.protocol());
    close_on_exec(acceptor_.native_handle());
    acceptor_.set_option(asio::socket_base::reuse_address(true));
    acceptor_.bind(endpoint);
    acceptor_.listen(asio::socket_base::max_listen_connections);
  } catch (...) {
    // Leave the server able to try another address.
    beast::error_code ec;
    acceptor_.close(ec);
    throw;
  }
  return acceptor_.local_endpoint().port();
}

void HttpServer::start() {
  io_work_.emplace(io_.get_executor());
  accept();
  for (int i = 0; i < config_.io_threads; ++i) {
    threads_.emplace_back([this] { io_.run(); });
  }
}

void HttpServer::accept() {
  acceptor_.async_accept(asio::make_strand(io_), [this](beast::error_code ec, tcp::socket socket) {
    if (ec == asio::error::operation_aborted || !acceptor_.is_open()) return;
    if (is_out_of_descriptors(ec)) return pause_accepting();
    accept_pause_ = std::chrono::milliseconds(0);
    if (!ec && !shared_->stopping) {
      close_on_exec(socket.native_handle());
      socket.set_option(tcp::no_delay(true), ec);
      std::make_shared<Connection>(std::move(socket), shared_)->start();
    }
    accept();
  });
}

bool HttpServer::is_out_of_descriptors(const boost::system::error_code& ec) {
  return ec == asio::error::no_descriptors || ec == boost::system::errc::too_many_files_open_in_system ||
         ec == asio::error::no_buffer_space || ec == asio::error::no_memory;
}

// Out of file descriptors the waiting connection stays in the kernel's queue and every accept fails at
// once: trying again at once would spin. Free descriptors by closing the connections that wait for
// a request (a keep-alive connection between requests, or one that has not sent its request yet) and
// try again after a pause that grows while the shortage lasts.
void HttpServer::pause_accepting() {
  accept_pause_ = std::clamp(accept_pause_ * 2, std::chrono::milliseconds(10), std::chrono::milliseconds(1000));
  const auto now = std::chrono::steady_clock::now();
  if (now - last_shortage_note_ > std::chrono::minutes(1)) {  // a line a minute at most
    last_shortage_note_ = now;
    std::cerr << "Out of file descriptors: closing idle connections and accepting more slowly" << std::endl;
  }
  std::vector<std::shared_ptr<Connection>> live;
  {
    std::lock_guard lock(shared_->mutex);
    for (auto& [id, weak] : shared_->connections) {
      if (auto c = weak.lock()) live.push_back(std::move(c));
    }
  }
  for (auto& c : live) c->close_if_idle();
  accept_timer_.expires_after(accept_pause_);
  accept_timer_.async_wait([this](beast::error_code ec) {
    if (ec || !acceptor_.is_open()) return;
    accept();
  });
}

void HttpServer::stop(std::chrono::milliseconds grace) {
  if (stopped_) return;
  stopped_ = true;
  shared_->stopping = true;
  asio::post(acceptor_.get_executor(), [this] {
    beast::error_code ec;
    acceptor_.close(ec);
    accept_timer_.cancel();
  });
  if (shared_->async_endpoint) shared_->async_endpoint->shutdown();
  std::vector<std::shared_ptr<Connection>> live;
  {
    std::lock_guard lock(shared_->mutex);
    for (auto& [id, weak] : shared_->connections) {
      if (auto c = weak.lock()) live.push_back(std::move(c));
    }
  }
  for (auto& c : live) c->close_when_idle();
  live.clear();
  {
    std::unique_lock lock(shared_->mutex);
    shared_->drained.wait_for(lock, grace, [this] { return shared_->connections.empty(); });
  }
  workers_.join();
  io_work_.reset();
  io_.stop();
  for (auto& t : threads_) {
    if (t.joinable()) t.join();
  }
  threads_.clear();
}

}  // namespace tavrel::http
