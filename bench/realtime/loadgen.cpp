// Load generator for the real-time channel: N clients of the Socket.IO protocol (over WebSocket or
// long-polling) in one study room and one sender, written on the WebSocket framing of tavrel-server's
// engine and Asio, so that it costs far less than the server it measures. It prints one JSON line:
//
//   fanout: delivered messages per second while the sender sends as fast as it can, the delivery latency
//           percentiles of messages paced at --rate per second, and the server's CPU seconds (from /proc)
//           per 100,000 delivered messages;
//   idle:   connections held and the server's resident memory per connection.
//
//   tavrel-realtime-loadgen --port P --server-pid PID [--cookie C] [--room R] [--mode fanout|idle]
//       [--clients 200] [--transport websocket|polling] [--messages 2000] [--rate 50] [--paced 200]
//       [--auth '{"userName":"Bench"}'] [--seconds 60]
//
// Loopback only; every phase is bounded in count and time.
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <deque>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include "realtime/engine/ws_frame.hpp"

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = beast::http;
namespace ws = tavrel::realtime::engine::ws;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

namespace {

// Filled by main from the command line and copied into Bench, where the clients read it. The zero
// port and pid and the empty room mark values that were not given: main refuses the first two in
// any mode and an empty room in fanout mode, since idle clients join no room.
struct Settings {
  std::string host = "127.0.0.1";
  unsigned short port = 0;
  int server_pid = 0;
  std::string path = "/socket.io/";
  std::string cookie;
  std::string room;
  std::string auth = "{}";
  std::string mode = "fanout";
  std::string transport = "websocket";
  int clients = 200;
  int messages = 2000;
  int rate = 50;
  int paced = 200;
  int seconds = 60;
};

// Sender and receivers share this process, so a stamp taken here and carried through the server as
// text can be subtracted from a later reading of the same monotonic clock.
std::int64_t now_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// The server's CPU seconds so far (user + system), from /proc.
double server_cpu_seconds(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), {});
  // The second field is the command name in parentheses, which may itself hold spaces or a ')'.
  // Counting starts after the last ')': skipping ") " makes the next word field 3, so user and
  // system ticks are met at i == 14 and 15. At 100 ticks a second, 230 and 20 ticks give 2.5 s. A
  // process that is gone leaves the text empty and gives 0.
  auto close = stat.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(stat.substr(close + 2));
  std::string field;
  double ticks = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14 || i == 15) ticks += std::stod(field);
  }
  return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double server_rss_kib(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6));
  }
  return 0;
}

class Bench;

// One client: the Engine.IO session over either transport, the Socket.IO namespace, the study room.
class Client : public std::enable_shared_from_this<Client> {
 public:
  Client(asio::io_context& io, Bench& bench, bool sender, bool join)
      : io_(io), bench_(bench), sender_(sender), join_(join), sock_(io), post_sock_(io) {}
  virtual ~Client() = default;
  virtual void start() = 0;
  virtual void send(std::string packet) = 0;
  bool ready() const { return ready_; }
  void stop() {
    // Set before the sockets close: closing makes pending operations end with an error, and
    // failed() then sees the flag and does not count a deliberate stop as a failure. The
    // error_code overloads keep closing from throwing.
    stopped_ = true;
    beast::error_code ec;
    sock_.close(ec);
    post_sock_.close(ec);
  }

 protected:
  void on_packet(std::string_view packet);
  void failed(const std::string& why);

  asio::io_context& io_;
  Bench& bench_;
  bool sender_;
  bool join_;
  bool ready_ = false;
  bool stopped_ = false;
  tcp::socket sock_;
  tcp::socket post_sock_;
};

// Counters shared by the clients, and the loop that waits on them. One thread runs the io_context,
// so the handlers that change the counters never overlap and need no lock.
class Bench {
 public:
  Bench(asio::io_context& io, Settings settings) : io_(io), s_(std::move(settings)) {}

  const Settings& settings() const { return s_; }
  asio::io_context& io() { return io_; }

  void client_ready() {
    ++ready_;
    if (on_progress_) on_progress_();
  }
  void client_failed(const std::string& why) {
    ++failed_;
    if (errors_.size() < 5) errors_.push_back(why);
    if (on_progress_) on_progress_();
  }
  void delivered(std::int64_t sent_ns) {
    ++delivered_;
    if (measuring_latency_) latencies_.push_back(static_cast<double>(now_ns() - sent_ns) / 1e6);
    // The predicate is looked at only once the awaited count is reached, which spares a call for
    // the many earlier deliveries. With 400,000 awaited, delivery 399,999 does nothing here and
    // the next one ends the wait.
    if (on_progress_ && delivered_ >= waiting_for_) on_progress_();
  }

  // Runs the io_context until `done()` or the deadline; progress that may finish it stops the loop at once.
  bool run_until(const std::function<bool()>& done, int seconds) {
    const auto deadline = Clock::now() + std::chrono::seconds(seconds);
    on_progress_ = [&] {
      if (done()) io_.stop();
    };
    bool finished = done();
    while (!finished && Clock::now() < deadline) {
      // A stopped context, or one that ran out of work, returns at once from run_for until it is
      // restarted. The 20 ms slices let the deadline be checked regularly; a predicate that is
      // never true turns the call into a timed wait that still serves the sockets.
      io_.restart();
      io_.run_for(std::chrono::milliseconds(20));
      finished = done();
    }
    // The loop may have ended through io_.stop(); without this, the run_for and poll calls that
    // run() makes itself would do nothing.
    io_.restart();
    on_progress_ = nullptr;
    return finished;
  }

  int ready_ = 0;
  int failed_ = 0;
  std::int64_t delivered_ = 0;
  std::int64_t waiting_for_ = 0;
  bool measuring_latency_ = false;
  std::vector<double> latencies_;
  std::vector<std::string> errors_;

 private:
  asio::io_context& io_;
  Settings s_;
  std::function<void()> on_progress_;
};

void Client::failed(const std::string& why) {
  // Counts a client once at most: a pending read and a pending write may both end in an error when
  // the connection breaks, and the second finds stopped_ set.
  if (stopped_) return;
  stop();
  bench_.client_failed(why);
}

void Client::on_packet(std::string_view p) {
  if (p.empty()) return;
  // The first character is the Engine.IO type (0 open, 1 close, 2 ping, 4 message); after a 4, the
  // second is the Socket.IO type (0 connected, 2 event, 3 ack, 4 refused).
  switch (p[0]) {
    case '0':
      // The WebSocket transport's open packet: join the namespace.
      return send("40" + bench_.settings().auth);
    case '2':
      return send("3");
    case '1':
      return failed("closed by the server");
    case '4':
      break;
    default:
      return;
  }
  if (p.size() < 2) return;
  if (p[1] == '2') {
    // Events that reach the sender are left out, so the expected count is messages times clients
    // whether or not the room echoes to it.
    if (sender_) return;
    // 42["message-received",{..."content":"t:<ns>"...}]
    static constexpr std::string_view kStamp = "\"content\":\"t:";
    auto at = p.find(kStamp);
    if (at == std::string_view::npos) return;
    std::int64_t sent = 0;
    const char* begin = p.data() + at + kStamp.size();
    std::from_chars(begin, p.data() + p.size(), sent);
    bench_.delivered(sent);
    return;
  }
  if (p[1] == '0' && !ready_) {
    if (!join_) {
      ready_ = true;
      return bench_.client_ready();
    }
    // The 0 after 42 is an ack id: the answer to this request then starts with 430, which the
    // branch below takes as the join being done.
    return send(R"(420["join-study-room",{"roomId":")" + bench_.settings().room + R"("}])");
  }
  if (p.rfind("430", 0) == 0 && !ready_) {
    ready_ = true;
    return bench_.client_ready();
  }
  if (p[1] == '4') return failed("connection refused: " + std::string(p.substr(0, 200)));
}

// The WebSocket transport: masked frames out, frames cut by the engine's reader in.
class WsClient : public Client {
 public:
  using Client::Client;

  void start() override {
    // The handlers capture a shared pointer to the client, which keeps its sockets and buffers
    // alive while an operation still refers to them.
    sock_.async_connect({asio::ip::make_address(bench_.settings().host), bench_.settings().port},
                        [self = shared()](beast::error_code ec) {
                          if (ec) return self->failed("connect: " + ec.message());
                          self->handshake();
                        });
  }

  void send(std::string packet) override {
    if (stopped_) return;
    // The protocol demands that clients mask their frames. The key travels in the frame header, so
    // the server can undo a constant one like any other. `packet` was taken by value and is masked
    // in place.
    static const std::uint8_t mask[4] = {0x5a, 0x17, 0xc3, 0x88};
    ws::Header header;
    const auto size = ws::write_header(header, ws::Opcode::Text, packet.size(), mask);
    ws::apply_mask(packet.data(), packet.size(), mask);
    std::string frame(reinterpret_cast<const char*>(header.data()), size);
    frame += packet;
    out_.push_back(std::move(frame));
    // One async_write at a time: a second on the same socket could mix its bytes into the first.
    // Frames queued while one runs are picked up when it completes.
    if (!writing_) write_next();
  }

 private:
  std::shared_ptr<WsClient> shared() { return std::static_pointer_cast<WsClient>(shared_from_this()); }

  void handshake() {
    const auto& s = bench_.settings();
    std::string request = "GET " + s.path + "?EIO=4&transport=websocket HTTP/1.1\r\nHost: " + s.host +
                          "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                          "Sec-WebSocket-Version: 13\r\n";
    if (!s.cookie.empty()) request += "Cookie: " + s.cookie + "\r\n";
    request += "\r\n";
    auto held = std::make_shared<std::string>(std::move(request));
    asio::async_write(sock_, asio::buffer(*held), [self = shared(), held](beast::error_code ec, std::size_t) {
      if (ec) return self->failed("handshake write: " + ec.message());
      self->parser_.emplace();
      self->parser_->skip(true);
      // Bytes past the header stay in in_ and may already be the first frames. read() uses the
      // same buffer and empties it before asking the socket, so an open packet that came along
      // with the header is not lost.
      bhttp::async_read_header(self->sock_, self->in_, *self->parser_, [self](beast::error_code ec, std::size_t) {
        if (ec) return self->failed("handshake read: " + ec.message());
        if (self->parser_->get().result() != bhttp::status::switching_protocols) {
          return self->failed("handshake refused: " + std::to_string(self->parser_->get().result_int()));
        }
        self->parser_.reset();
        self->read();
      });
    });
  }

  void read() {
    if (stopped_) return;
    ws::Incoming message;
    for (;;) {
      auto status = reader_.next(in_, message);
      if (status == ws::Reader::Status::NeedMore) break;
      if (status != ws::Reader::Status::Ready) return failed("bad frame");
      if (message.opcode == ws::Opcode::Text) on_packet(message.data);
      if (message.opcode == ws::Opcode::Close) return failed("closed by the server");
      // on_packet may have failed the client, which closed the socket; then no further frame is
      // handled and no read is started.
      if (stopped_) return;
    }
    sock_.async_read_some(in_.prepare(64 * 1024), [self = shared()](beast::error_code ec, std::size_t n) {
      if (ec) return self->failed("read: " + ec.message());
      self->in_.commit(n);
      self->read();
    });
  }

  void write_next() {
    if (out_.empty() || stopped_) {
      writing_ = false;
      return;
    }
    writing_ = true;
    // Everything queued goes in one write.
    batch_.clear();
    // When run() sends 2,000 messages in a row, the first goes out alone and the other 1,999 wait
    // in out_ for its completion handler, then leave as one batch. batch_ is a member because the
    // running write reads from it, so it may change only after that write completes.
    while (!out_.empty()) {
      batch_ += out_.front();
      out_.pop_front();
    }
    asio::async_write(sock_, asio::buffer(batch_), [self = shared()](beast::error_code ec, std::size_t) {
      if (ec) return self->failed("write: " + ec.message());
      self->write_next();
    });
  }

  beast::flat_buffer in_;
  ws::Reader reader_{false, 64 * 1024 * 1024};
  std::optional<bhttp::response_parser<bhttp::empty_body>> parser_;
  std::deque<std::string> out_;
  std::string batch_;
  bool writing_ = false;
};

// The long-polling transport: one connection for the waiting GETs, one for the POSTs.
class PollClient : public Client {
 public:
  using Client::Client;

  void start() override {
    connect(sock_, [self = shared()] { self->poll(); });
  }

  void send(std::string packet) override {
    if (stopped_) return;
    outbox_.push_back(std::move(packet));
    if (!posting_ && !sid_.empty()) post_next();
  }

 private:
  std::shared_ptr<PollClient> shared() { return std::static_pointer_cast<PollClient>(shared_from_this()); }

  void connect(tcp::socket& socket, std::function<void()> then) {
    socket.async_connect({asio::ip::make_address(bench_.settings().host), bench_.settings().port},
                         [self = shared(), then = std::move(then)](beast::error_code ec) {
                           if (ec) return self->failed("connect: " + ec.message());
                           then();
                         });
  }

  std::string target() const {
    std::string t = bench_.settings().path + "?EIO=4&transport=polling";
    if (!sid_.empty()) t += "&sid=" + sid_;
    return t;
  }

  void prepare(bhttp::request<bhttp::string_body>& req, bhttp::verb verb, std::string body) const {
    req = {verb, target(), 11};
    req.set(bhttp::field::host, bench_.settings().host);
    if (!bench_.settings().cookie.empty()) req.set(bhttp::field::cookie, bench_.settings().cookie);
    req.keep_alive(true);
    if (verb == bhttp::verb::post) {
      req.set(bhttp::field::content_type, "text/plain;charset=UTF-8");
      req.body() = std::move(body);
    }
    req.prepare_payload();
  }

  void poll() {
    if (stopped_) return;
    prepare(get_req_, bhttp::verb::get, {});
    bhttp::async_write(sock_, get_req_, [self = shared()](beast::error_code ec, std::size_t) {
      if (ec) return self->failed("poll write: " + ec.message());
      self->get_res_ = {};
      bhttp::async_read(self->sock_, self->get_buf_, self->get_res_, [self](beast::error_code ec, std::size_t) {
        if (ec) return self->failed("poll read: " + ec.message());
        if (self->get_res_.result() != bhttp::status::ok) return self->failed("poll status " + std::to_string(self->get_res_.result_int()));
        // on_payload works on views into this body, so it must finish before the next poll()
        // replaces the response.
        self->on_payload(self->get_res_.body());
        self->poll();
      });
    });
  }

  void on_payload(const std::string& body) {
    std::string_view rest = body;
    while (!rest.empty() && !stopped_) {
      // Packets are joined by 0x1e: "2", 0x1e, "42[...]" yields a ping and then an event. Without
      // a separator `end` is npos, the packet is the whole rest and the loop ends below.
      auto end = rest.find('\x1e');
      auto packet = rest.substr(0, end);
      if (sid_.empty() && !packet.empty() && packet[0] == '0') {
        auto at = packet.find("\"sid\":\"");
        if (at == std::string_view::npos) return failed("no sid");
        // The 7 characters of the search text are skipped and the next 20 taken as the id, so this
        // relies on session ids of exactly that length.
        sid_ = std::string(packet.substr(at + 7, 20));
        // The first connection will be occupied by the next poll until the server has something to
        // send, so packets out need a second one. The namespace is joined only when that one
        // stands; this send() also flushes whatever was queued in between.
        connect(post_sock_, [self = shared()] {
          self->connected_post_ = true;
          self->send("40" + self->bench_.settings().auth);
        });
      } else {
        on_packet(packet);
      }
      if (end == std::string_view::npos) break;
      rest = rest.substr(end + 1);
    }
  }

  void post_next() {
    // A packet sent after the sid arrived but before the POST connection stands stays queued until
    // the connect handler sends again. Clearing posting_ on the way out lets the next send() start
    // a new POST; left set, packets would only pile up.
    if (outbox_.empty() || stopped_ || !connected_post_) {
      posting_ = false;
      return;
    }
    posting_ = true;
    std::string body;
    while (!outbox_.empty()) {
      if (!body.empty()) body.push_back('\x1e');
      body += outbox_.front();
      outbox_.pop_front();
    }
    prepare(post_req_, bhttp::verb::post, std::move(body));
    bhttp::async_write(post_sock_, post_req_, [self = shared()](beast::error_code ec, std::size_t) {
      if (ec) return self->failed("post write: " + ec.message());
      self->post_res_ = {};
      bhttp::async_read(self->post_sock_, self->post_buf_, self->post_res_, [self](beast::error_code ec, std::size_t) {
        if (ec) return self->failed("post read: " + ec.message());
        self->post_next();
      });
    });
  }

  std::string sid_;
  bool posting_ = false;
  bool connected_post_ = false;
  std::deque<std::string> outbox_;
  beast::flat_buffer get_buf_;
  beast::flat_buffer post_buf_;
  bhttp::request<bhttp::string_body> get_req_;
  bhttp::request<bhttp::string_body> post_req_;
  bhttp::response<bhttp::string_body> get_res_;
  bhttp::response<bhttp::string_body> post_res_;
};

std::shared_ptr<Client> make_client(Bench& bench, const std::string& transport, bool sender, bool join) {
  if (transport == "polling") return std::make_shared<PollClient>(bench.io(), bench, sender, join);
  return std::make_shared<WsClient>(bench.io(), bench, sender, join);
}

// Opens `count` clients, at most 200 still connecting at a time; false when not all got ready in time.
bool open_clients(Bench& bench, std::vector<std::shared_ptr<Client>>& out, int count, const std::string& transport,
                  bool join) {
  const int start_ready = bench.ready_;
  for (int opened = 0; opened < count;) {
    const int batch = std::min(200, count - opened);
    for (int i = 0; i < batch; ++i) {
      out.push_back(make_client(bench, transport, false, join));
      out.back()->start();
    }
    opened += batch;
    // Failures count towards the total, so a refused client does not hold the round for the full
    // 60 s; the next line then turns it into false. With 500 clients the rounds end at 200, 400
    // and 500 settled.
    if (!bench.run_until([&] { return bench.ready_ + bench.failed_ - start_ready >= opened; }, 60)) return false;
    if (bench.failed_) return false;
  }
  return true;
}

double percentile(std::vector<double>& sorted, double p) {
  if (sorted.empty()) return 0;
  // Takes the value at p percent of the length, rounded down, and needs ascending order. For 10
  // values p50 is index 5 and p99 is index 9; p = 100 would give 10, which the min brings back to
  // 9.
  return sorted[std::min(sorted.size() - 1, static_cast<std::size_t>(p / 100 * static_cast<double>(sorted.size())))];
}

std::string sent_message(const std::string& room) {
  // Stamped when queued, not when written, so the wait in the sender's own queue is part of the
  // measured latency.
  return R"(42["send-room-message",{"roomId":")" + room + R"(","message":"t:)" + std::to_string(now_ns()) + R"("}])";
}

int run(const Settings& s) {
  asio::io_context io(1);
  Bench bench(io, s);
  std::vector<std::shared_ptr<Client>> clients;
  const auto stop_all = [&] {
    for (auto& c : clients) c->stop();
    io.poll();
  };

  if (s.mode == "idle") {
    // Taken before the first connection, so the difference is what the clients added: 50,000 KiB
    // rising to 58,000 with 200 held is 40 KiB each. The divisor is the clients actually ready,
    // not those asked for; with none held the figure is 0.
    const double before = server_rss_kib(s.server_pid);
    const bool ok = open_clients(bench, clients, s.clients, s.transport, false);
    // Heartbeats keep going meanwhile; a second settles the server's allocations.
    bench.run_until([] { return false; }, 1);
    const double after = server_rss_kib(s.server_pid);
    int held = 0;
    for (auto& c : clients) held += c->ready();
    std::printf(R"({"mode":"idle","clients":%d,"held":%d,"rss_before_kib":%.0f,"rss_after_kib":%.0f,"kib_per_connection":%.2f,"ok":%s)"
                "}\n",
                s.clients, held, before, after, held ? (after - before) / held : 0.0, ok ? "true" : "false");
    stop_all();
    return ok ? 0 : 1;
  }

  if (!open_clients(bench, clients, s.clients, s.transport, true)) {
    std::fprintf(stderr, "clients did not all join: %d ready, %d failed (%s)\n", bench.ready_, bench.failed_,
                 bench.errors_.empty() ? "time-out" : bench.errors_.front().c_str());
    stop_all();
    return 1;
  }
  // The sender uses WebSocket whichever transport is measured, and comes in after the receivers
  // have joined, so that no message is sent to a half-filled room.
  auto sender = make_client(bench, "websocket", true, true);
  clients.push_back(sender);
  sender->start();
  if (!bench.run_until([&] { return sender->ready() || bench.failed_; }, 30) || bench.failed_) {
    std::fprintf(stderr, "the sender did not join\n");
    stop_all();
    return 1;
  }

  // Throughput: every message at once; until all deliveries arrived.
  const std::int64_t expected = static_cast<std::int64_t>(s.messages) * s.clients;
  bench.delivered_ = 0;
  bench.waiting_for_ = expected;
  const double cpu_before = server_cpu_seconds(s.server_pid);
  const auto started = Clock::now();
  for (int i = 0; i < s.messages; ++i) sender->send(sent_message(s.room));
  const bool complete = bench.run_until([&] { return bench.delivered_ >= expected || bench.failed_; }, s.seconds);
  const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
  const double cpu = server_cpu_seconds(s.server_pid) - cpu_before;
  const auto delivered = bench.delivered_;

  // Latency: paced messages, so queues stay short.
  bench.delivered_ = 0;
  bench.latencies_.clear();
  bench.measuring_latency_ = true;
  const std::int64_t paced_expected = static_cast<std::int64_t>(s.paced) * s.clients;
  bench.waiting_for_ = paced_expected;
  // 50 a second gives 20 ms. The max keeps a rate of 0 from dividing by zero.
  const auto period = std::chrono::nanoseconds(1000000000LL / std::max(1, s.rate));
  auto next_send = Clock::now();
  for (int i = 0; i < s.paced && !bench.failed_; ++i) {
    while (Clock::now() < next_send) io.run_for(next_send - Clock::now());
    sender->send(sent_message(s.room));
    // Advances from the planned time, not from now, so a late send shortens the next wait and the
    // average rate holds. While waiting, the loop above runs the io_context, which carries
    // messages out and deliveries in.
    next_send += period;
  }
  bench.run_until([&] { return bench.delivered_ >= paced_expected || bench.failed_; }, 10);
  auto& lat = bench.latencies_;
  std::sort(lat.begin(), lat.end());

  std::printf(R"({"mode":"fanout","transport":"%s","clients":%d,"messages":%d,"delivered":%lld,"expected":%lld,)"
              R"("complete":%s,"seconds":%.3f,"delivered_per_second":%.0f,"server_cpu_seconds":%.3f,)"
              R"("cpu_seconds_per_100k":%.4f,"paced_rate":%d,"paced_delivered":%lld,"p50_ms":%.3f,"p90_ms":%.3f,)"
              R"("p99_ms":%.3f,"max_ms":%.3f,"failed":%d})"
              "\n",
              s.transport.c_str(), s.clients, s.messages, static_cast<long long>(delivered),
              static_cast<long long>(expected), complete ? "true" : "false", seconds,
              static_cast<double>(delivered) / seconds, cpu,
              delivered ? cpu / static_cast<double>(delivered) * 100000 : 0.0, s.rate,
              static_cast<long long>(bench.delivered_), percentile(lat, 50), percentile(lat, 90), percentile(lat, 99),
              lat.empty() ? 0.0 : lat.back(), bench.failed_);
  stop_all();
  // Missing paced deliveries do not change the exit code; they show as paced_delivered below paced
  // times clients.
  return complete && !bench.failed_ ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  Settings s;
  std::map<std::string, std::string> args;
  // Arguments are read as pairs of name and value. A name given twice keeps its last value, a last
  // name without a value is dropped, and unknown names are stored but never looked up.
  for (int i = 1; i + 1 < argc; i += 2) args[argv[i]] = argv[i + 1];
  auto number = [&](const char* name, int& out) {
    if (auto it = args.find(name); it != args.end()) out = std::stoi(it->second);
  };
  auto text = [&](const char* name, std::string& out) {
    if (auto it = args.find(name); it != args.end()) out = it->second;
  };
  int port = 0;
  number("--port", port);
  s.port = static_cast<unsigned short>(port);
  number("--server-pid", s.server_pid);
  number("--clients", s.clients);
  number("--messages", s.messages);
  number("--rate", s.rate);
  number("--paced", s.paced);
  number("--seconds", s.seconds);
  text("--host", s.host);
  text("--path", s.path);
  text("--cookie", s.cookie);
  text("--room", s.room);
  text("--auth", s.auth);
  text("--mode", s.mode);
  text("--transport", s.transport);
  if (!s.port || !s.server_pid || (s.mode == "fanout" && s.room.empty())) {
    std::cerr << "usage: tavrel-realtime-loadgen --port P --server-pid PID --room R [--cookie C] [--mode fanout|idle] "
                 "[--clients N] [--transport websocket|polling] [--messages M] [--rate R] [--paced P] [--auth JSON]\n";
    return 2;
  }
  try {
    return run(s);
  } catch (const std::exception& e) {
    std::cerr << "load generator failed: " << e.what() << "\n";
    return 1;
  }
}
