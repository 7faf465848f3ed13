#pragma once
// One Engine.IO session: the transport in use (long-polling, then perhaps a WebSocket after an upgrade),
// the packets waiting for the next poll, and the heartbeat. All state lives on the session's strand; the
// public calls marked thread-safe post there.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include <boost/asio/steady_timer.hpp>

#include "core/http_types.hpp"
#include "realtime/engine/options.hpp"
#include "realtime/engine/packet.hpp"
#include "realtime/engine/websocket.hpp"

namespace tavrel::realtime::engine {

// The request that opened the session: the client's headers (cookies included) and address.
struct Handshake {
  http::Request request;
  std::string remote_address;
};

// What the layer above hears from a session; called on the session's strand.
class Listener {
 public:
  virtual ~Listener() = default;
  virtual void on_message(Packet packet) = 0;
  virtual void on_close(const std::string& reason) = 0;
};

using Respond = std::function<void(http::Response)>;

class Session : public std::enable_shared_from_this<Session> {
 public:
  Session(std::string sid, Strand strand, Handshake handshake, std::shared_ptr<const Options> options,
          std::function<void(const std::string& sid)> on_closed);

  const std::string& sid() const { return sid_; }
  const Handshake& handshake() const { return handshake_; }
  Strand& strand() { return strand_; }

  // Thread-safe: queues packets for the client. A client that lets more than the queue's byte limit pile
  // up (it stopped polling or reading) is closed.
  void send(std::vector<Packet> packets);
  void send(Batch batch);
  // Thread-safe: ends the session.
  void close(std::string reason);

  // The rest runs on the strand.
  void set_listener(std::shared_ptr<Listener> listener) { listener_ = std::move(listener); }
  // The open packet's JSON for this session.
  std::string open_data(bool can_upgrade) const;
  void start_polling();
  void start_websocket(std::shared_ptr<WebSocketTransport> ws);
  void poll(Respond respond);
  void post(const std::string& body, Respond respond);
  // A WebSocket that wants to take over from long-polling.
  void probe(std::shared_ptr<WebSocketTransport> ws);
  bool polling() const { return !ws_ && !closed_; }
  bool closed() const { return closed_; }

 private:
  void receive(Packet packet);
  void deliver(Batch batch);
  void flush_poll();
  void answer_poll_with(Packet packet);
  void schedule_ping();
  void on_probe_packet(Packet packet);
  void finish_upgrade();
  void drop_probe();
  void close_now(const std::string& reason);

  std::string sid_;
  Strand strand_;
  Handshake handshake_;
  std::shared_ptr<const Options> options_;
  std::function<void(const std::string&)> on_closed_;
  std::shared_ptr<Listener> listener_;

  // Packets waiting for the next poll (or for the upgrade to finish), and their bytes.
  std::deque<Batch> buffer_;
  std::size_t buffered_bytes_ = 0;
  Respond pending_poll_;
  std::shared_ptr<WebSocketTransport> ws_;
  std::shared_ptr<WebSocketTransport> probe_;
  bool upgrading_ = false;
  bool closed_ = false;

  boost::asio::steady_timer heartbeat_;
  boost::asio::steady_timer upgrade_timer_;
  std::uint64_t heartbeat_generation_ = 0;
  bool awaiting_pong_ = false;
  // A ping waits in the polling buffer: it is awaited only once a poll has taken it to the client.
  bool ping_unsent_ = false;
};

}  // namespace tavrel::realtime::engine
