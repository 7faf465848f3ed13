#pragma once
// One WebSocket carrying Engine.IO packets. The opening handshake is Beast's; after it the frames are read
// and written here, so that queued frames leave together in one gathered write and a broadcast's bytes
// are shared rather than copied. Every operation and completion runs on the owning session's strand (the
// socket is moved onto it before the handshake), so no locking is needed here.
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/buffer.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include "core/http_types.hpp"
#include "realtime/engine/options.hpp"
#include "realtime/engine/packet.hpp"
#include "realtime/engine/ws_frame.hpp"

namespace tavrel::realtime::engine {

class WebSocketTransport : public std::enable_shared_from_this<WebSocketTransport> {
 public:
  using Stream = boost::beast::websocket::stream<boost::beast::tcp_stream>;

  struct Events {
    std::function<void(Packet)> on_packet;
    // The socket closed, failed or carried something that is no packet.
    std::function<void()> on_close;
  };

  // Moves the connection onto `strand`.
  WebSocketTransport(boost::beast::tcp_stream stream, Strand strand, const Options& options);

  // Answers the upgrade request; `done(true)` once the WebSocket is open.
  void accept(http::Request request, std::function<void(bool)> done);
  // Starts (or, with new events, redirects) the reading loop. Call on the strand.
  void start(Events events);
  void set_events(Events events) { events_ = std::move(events); }
  // Queues frames (binary ones go as binary frames). Call on the strand. A peer that lets more than the
  // queue's byte limit pile up is dropped; every queued frame counts, control frames too. A peer that
  // owes the reading of more pongs than a few dozen (it floods pings) is closed with 1008.
  void send(const Batch& batch);
  void send(const Packet& packet);
  // Sends a close frame after what is queued; the events are not called any more. Call on the strand.
  void close();

 private:
  struct Queued {
    Batch batch;
    std::size_t next = 0;  // first frame of the batch not yet written
    std::optional<ws::Opcode> control = std::nullopt;  // a control frame: its one frame's payload
  };

  void read();
  void on_read(std::size_t bytes);
  void queue_control(ws::Opcode opcode, std::string payload);
  // Queues one entry, counted with its real size against the queue's byte limit.
  void enqueue(Queued entry);
  void release_queue();
  void close_with(std::string status);
  void write_next();
  void on_written(boost::beast::error_code ec);
  void fail();
  boost::asio::ip::tcp::socket& socket() { return ws_.next_layer().socket(); }

  Stream ws_;
  Strand strand_;
  std::size_t max_queued_bytes_;
  boost::beast::flat_buffer buffer_;
  ws::Reader reader_;
  std::deque<Queued> queue_;
  std::size_t queued_bytes_ = 0;
  std::size_t owed_pongs_ = 0;  // pongs queued and not yet written
  // The frames of the write in flight: their headers and the buffers handed to the kernel. Both stay
  // untouched until that write completes, even when the connection fails meanwhile.
  std::vector<ws::Header> headers_;
  std::vector<boost::asio::const_buffer> gather_;
  std::size_t frames_in_flight_ = 0;
  // Made on closing while frames are still queued: a peer that does not read them in time is cut off.
  std::unique_ptr<boost::asio::steady_timer> close_timer_;
  Events events_;
  bool reading_ = false;
  bool writing_ = false;
  bool closing_ = false;
  bool closed_ = false;
};

}  // namespace tavrel::realtime::engine
