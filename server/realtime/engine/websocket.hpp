#pragma once
// One WebSocket carrying Engine.IO packets. Every operation and completion runs on the owning session's
// strand (the socket is moved onto it before the WebSocket handshake), so no locking is needed here.
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include "core/http_types.hpp"
#include "realtime/engine/options.hpp"
#include "realtime/engine/packet.hpp"

namespace tavrel::realtime::engine {

class WebSocketTransport : public std::enable_shared_from_this<WebSocketTransport> {
 public:
  using Stream = boost::beast::websocket::stream<boost::beast::tcp_stream>;

  struct Events {
    std::function<void(Packet)> on_packet;
    // The socket closed or failed; `malformed` when the peer sent something that is no packet.
    std::function<void()> on_close;
  };

  // Moves the connection onto `strand`.
  WebSocketTransport(boost::beast::tcp_stream stream, Strand strand, const Options& options);

  // Answers the upgrade request; `done(true)` once the WebSocket is open.
  void accept(http::Request request, std::function<void(bool)> done);
  // Starts (or, with new events, redirects) the reading loop. Call on the strand.
  void start(Events events);
  void set_events(Events events) { events_ = std::move(events); }
  // Queues one packet (binary messages go as binary frames). Call on the strand.
  void send(const Packet& packet);
  // Sends a close frame after what is queued; the events are not called any more. Call on the strand.
  void close();

 private:
  void read();
  void write_next();
  void fail();

  Stream ws_;
  Strand strand_;
  std::size_t max_queued_bytes_;
  boost::beast::flat_buffer buffer_;
  struct Frame {
    bool binary;
    std::string data;
  };
  std::deque<Frame> queue_;
  std::size_t queued_bytes_ = 0;
  Events events_;
  bool reading_ = false;
  bool writing_ = false;
  bool closing_ = false;
  bool closed_ = false;
};

}  // namespace tavrel::realtime::engine
