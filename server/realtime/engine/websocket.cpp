#include "realtime/engine/websocket.hpp"

#include <boost/asio/bind_executor.hpp>
#include <boost/asio/write.hpp>

namespace tavrel::realtime::engine {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

namespace {

// The same connection with `strand` as its executor.
beast::tcp_stream rebind(beast::tcp_stream stream, const Strand& strand) {
  tcp::socket& old = stream.socket();
  beast::error_code ec;
  const auto protocol = old.local_endpoint(ec).protocol();
  tcp::socket moved(strand);
  if (!ec) {
    auto handle = old.release(ec);
    if (!ec) moved.assign(protocol, handle, ec);
  }
  return beast::tcp_stream(std::move(moved));
}

// Frames of one gathered write: asio hands at most 64 buffers to one system call, two per frame.
constexpr std::size_t kFramesPerWrite = 32;
// Reads of an idle connection are small so that thousands of them hold little memory; a connection in
// the middle of a large message reads in bigger steps.
constexpr std::size_t kSmallRead = 1024;
constexpr std::size_t kLargeRead = 64 * 1024;
constexpr std::size_t kKeptReadCapacity = 8 * 1024;
// How long a closing connection may take to write what is queued and its close frame.
constexpr auto kCloseGrace = std::chrono::seconds(10);
// Pongs owed to the peer and not yet written. A peer that sends pings faster than it takes the answers
// (or never reads them) floods the connection and is closed.
constexpr std::size_t kMaxOwedPongs = 32;
// 1008: policy violation.
const std::string kPingFloodClose("\x03\xf0", 2);

// What one queued send holds in memory for this connection: its frames' bytes and headers and the
// bookkeeping of the entry, so that empty frames count too.
std::size_t queued_size(const std::vector<Frame>& frames, bool own_frames) {
  std::size_t size = batch_bytes(frames) + frames.size() * ws::kMaxHeader + 64;
  if (own_frames) size += frames.size() * sizeof(Frame) + 64;  // a control frame's batch is its own
  return size;
}

}  // namespace

WebSocketTransport::WebSocketTransport(beast::tcp_stream stream, Strand strand, const Options& options)
    : ws_(rebind(std::move(stream), strand)),
      strand_(strand),
      max_queued_bytes_(options.max_queued_bytes),
      buffer_(options.max_payload + ws::kMaxHeader + kLargeRead),
      reader_(true, options.max_payload) {
  websocket::stream_base::timeout timeouts{};
  timeouts.handshake_timeout = std::chrono::seconds(10);
  timeouts.idle_timeout = websocket::stream_base::none();
  timeouts.keep_alive_pings = false;
  ws_.set_option(timeouts);
}

void WebSocketTransport::accept(http::Request request, std::function<void(bool)> done) {
  if (!socket().is_open()) return asio::post(strand_, [done] { done(false); });
  auto req = std::make_shared<http::Request>(std::move(request));
  ws_.async_accept(*req, asio::bind_executor(strand_, [self = shared_from_this(), req, done](beast::error_code ec) {
                     if (ec) self->closed_ = true;
                     done(!ec);
                   }));
}

void WebSocketTransport::start(Events events) {
  events_ = std::move(events);
  if (!reading_) read();
}

void WebSocketTransport::read() {
  if (closed_) return;
  reading_ = true;
  const std::size_t room = buffer_.max_size() - buffer_.size();
  const std::size_t want = std::min(room, buffer_.size() == 0 ? kSmallRead : kLargeRead);
  if (want == 0) return fail();
  socket().async_read_some(buffer_.prepare(want),
                           asio::bind_executor(strand_, [self = shared_from_this()](beast::error_code ec, std::size_t n) {
                             if (self->closed_) return;
                             if (ec) return self->fail();
                             self->on_read(n);
                           }));
}

void WebSocketTransport::on_read(std::size_t bytes) {
  buffer_.commit(bytes);
  ws::Incoming in;
  while (!closed_ && !closing_) {
    const auto status = reader_.next(buffer_, in);
    if (status == ws::Reader::Status::NeedMore) break;
    if (status != ws::Reader::Status::Ready) return fail();  // not WebSocket, or a message over maxPayload
    std::optional<Packet> packet;
    switch (in.opcode) {
      case ws::Opcode::Text:
        packet = decode_text(in.data);
        break;
      case ws::Opcode::Binary:
        packet = Packet::binary_message(std::move(in.data));
        break;
      case ws::Opcode::Ping:
        if (owed_pongs_ >= kMaxOwedPongs) {
          auto on_close = std::move(events_.on_close);
          close_with(kPingFloodClose);
          if (on_close) on_close();
          return;
        }
        ++owed_pongs_;
        queue_control(ws::Opcode::Pong, std::move(in.data));
        continue;
      case ws::Opcode::Close: {
        // The peer closes: answer with its status and let the session go.
        auto on_close = std::move(events_.on_close);
        close_with(in.data.size() >= 2 ? in.data.substr(0, 2) : std::string());
        if (on_close) on_close();
        return;
      }
      default:
        continue;  // pongs
    }
    if (!packet) {
      // Garbage: drop the connection.
      auto on_close = std::move(events_.on_close);
      close();
      if (on_close) on_close();
      return;
    }
    if (events_.on_packet) events_.on_packet(std::move(*packet));
  }
  if (closed_ || closing_) return;
  if (buffer_.size() == 0 && buffer_.capacity() > kKeptReadCapacity) buffer_.shrink_to_fit();
  read();
}

void WebSocketTransport::fail() {
  reading_ = false;
  const bool was_closed = closed_;
  closed_ = true;
  auto on_close = std::move(events_.on_close);
  events_ = {};
  // Close first. A write in flight still refers to the front frames: they are released when it completes.
  beast::error_code ec;
  socket().close(ec);
  if (close_timer_) close_timer_->cancel();
  if (!writing_) release_queue();
  if (!was_closed && on_close) on_close();
}

void WebSocketTransport::send(const Batch& batch) {
  if (closed_ || closing_ || !batch || batch->empty()) return;
  enqueue({batch});
}

void WebSocketTransport::enqueue(Queued entry) {
  queued_bytes_ += queued_size(*entry.batch, entry.control.has_value());
  queue_.push_back(std::move(entry));
  if (queued_bytes_ > max_queued_bytes_) {
    // The peer does not read: give up on it rather than buffer without end.
    return fail();
  }
  if (!writing_) write_next();
}

void WebSocketTransport::release_queue() {
  // Swapped out, so that the deque's own blocks go too.
  std::deque<Queued>().swap(queue_);
  queued_bytes_ = 0;
  owed_pongs_ = 0;
}

void WebSocketTransport::send(const Packet& packet) {
  send(std::make_shared<const std::vector<Frame>>(std::vector<Frame>{frame_of(packet)}));
}

void WebSocketTransport::queue_control(ws::Opcode opcode, std::string payload) {
  if (closed_ || closing_) return;
  enqueue({std::make_shared<const std::vector<Frame>>(std::vector<Frame>{{false, std::move(payload)}}), 0, opcode});
}

void WebSocketTransport::write_next() {
  if (closed_ || writing_) return;
  if (queue_.empty()) {
    if (closing_) {
      // The close frame is out: end the connection.
      closed_ = true;
      if (close_timer_) close_timer_->cancel();
      beast::error_code ec;
      socket().shutdown(tcp::socket::shutdown_both, ec);
      socket().close(ec);
    }
    return;
  }
  headers_.clear();
  gather_.clear();
  frames_in_flight_ = 0;
  headers_.reserve(kFramesPerWrite);
  for (auto it = queue_.begin(); it != queue_.end() && frames_in_flight_ < kFramesPerWrite; ++it) {
    for (std::size_t i = it->next; i < it->batch->size() && frames_in_flight_ < kFramesPerWrite; ++i) {
      const auto& frame = (*it->batch)[i];
      const auto opcode = it->control ? *it->control : frame.binary ? ws::Opcode::Binary : ws::Opcode::Text;
      auto& header = headers_.emplace_back();
      const auto size = ws::write_header(header, opcode, frame.bytes.size());
      gather_.emplace_back(header.data(), size);
      gather_.emplace_back(frame.bytes.data(), frame.bytes.size());
      ++frames_in_flight_;
    }
  }
  writing_ = true;
  asio::async_write(socket(), gather_,
                    asio::bind_executor(strand_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
                      self->on_written(ec);
                    }));
}

void WebSocketTransport::on_written(beast::error_code ec) {
  writing_ = false;
  if (closed_) {
    // Failed while the write was in flight: only now may its frames go.
    release_queue();
    return;
  }
  if (ec) return fail();
  for (std::size_t done = frames_in_flight_; done > 0;) {
    auto& front = queue_.front();
    const std::size_t left = front.batch->size() - front.next;
    const std::size_t taken = std::min(left, done);
    front.next += taken;
    done -= taken;
    if (front.next == front.batch->size()) {
      queued_bytes_ -= queued_size(*front.batch, front.control.has_value());
      if (front.control == ws::Opcode::Pong && owed_pongs_ > 0) --owed_pongs_;
      queue_.pop_front();
    }
  }
  frames_in_flight_ = 0;
  write_next();
}

void WebSocketTransport::close() { close_with(std::string("\x03\xe8", 2)); }  // 1000: normal closure

void WebSocketTransport::close_with(std::string status) {
  if (closed_ || closing_) return;
  events_ = {};
  queue_control(ws::Opcode::Close, std::move(status));
  closing_ = true;
  if (writing_) {
    close_timer_ = std::make_unique<asio::steady_timer>(strand_, kCloseGrace);
    close_timer_->async_wait([self = shared_from_this()](beast::error_code ec) {
      if (!ec && !self->closed_) self->fail();
    });
  }
}

}  // namespace tavrel::realtime::engine
