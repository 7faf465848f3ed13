#include "realtime/engine/websocket.hpp"

#include <boost/asio/bind_executor.hpp>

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

}  // namespace

WebSocketTransport::WebSocketTransport(beast::tcp_stream stream, Strand strand, const Options& options)
    : ws_(rebind(std::move(stream), strand)), strand_(strand), max_queued_bytes_(options.max_queued_bytes) {
  websocket::stream_base::timeout timeouts{};
  timeouts.handshake_timeout = std::chrono::seconds(10);
  timeouts.idle_timeout = websocket::stream_base::none();
  timeouts.keep_alive_pings = false;
  ws_.set_option(timeouts);
  ws_.read_message_max(options.max_payload);
  ws_.auto_fragment(false);
}

void WebSocketTransport::accept(http::Request request, std::function<void(bool)> done) {
  if (!ws_.next_layer().socket().is_open()) return asio::post(strand_, [done] { done(false); });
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
  ws_.async_read(buffer_, asio::bind_executor(strand_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
                   if (ec) return self->fail();
                   std::string data = beast::buffers_to_string(self->buffer_.data());
                   self->buffer_.consume(self->buffer_.size());
                   std::optional<Packet> packet;
                   if (self->ws_.got_text()) {
                     packet = decode_text(data);
                   } else {
                     packet = Packet::binary_message(std::move(data));
                   }
                   if (!packet) {
                     // Garbage: drop the connection.
                     auto on_close = std::move(self->events_.on_close);
                     self->close();
                     if (on_close) on_close();
                     return;
                   }
                   if (self->events_.on_packet) self->events_.on_packet(std::move(*packet));
                   self->read();
                 }));
}

void WebSocketTransport::fail() {
  reading_ = false;
  const bool was_closed = closed_;
  closed_ = true;
  queue_.clear();
  auto on_close = std::move(events_.on_close);
  events_ = {};
  beast::error_code ec;
  ws_.next_layer().socket().close(ec);
  if (!was_closed && on_close) on_close();
}

void WebSocketTransport::send(const Packet& packet) {
  if (closed_ || closing_) return;
  Frame frame{packet.binary, packet.binary ? packet.data : encode_text(packet)};
  queued_bytes_ += frame.data.size();
  if (queued_bytes_ > max_queued_bytes_) {
    // The peer does not read: give up on it rather than buffer without end.
    return fail();
  }
  queue_.push_back(std::move(frame));
  if (!writing_) write_next();
}

void WebSocketTransport::write_next() {
  if (closed_) return;
  if (queue_.empty()) {
    writing_ = false;
    if (closing_) {
      ws_.async_close(websocket::close_code::normal,
                      asio::bind_executor(strand_, [self = shared_from_this()](beast::error_code) {
                        beast::error_code ec;
                        self->ws_.next_layer().socket().close(ec);
                      }));
    }
    return;
  }
  writing_ = true;
  ws_.binary(queue_.front().binary);
  ws_.async_write(asio::buffer(queue_.front().data),
                  asio::bind_executor(strand_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
                    if (self->closed_) return;
                    if (ec) return self->fail();
                    self->queued_bytes_ -= self->queue_.front().data.size();
                    self->queue_.pop_front();
                    self->write_next();
                  }));
}

void WebSocketTransport::close() {
  if (closed_ || closing_) return;
  closing_ = true;
  events_ = {};
  if (!writing_) write_next();
}

}  // namespace tavrel::realtime::engine
