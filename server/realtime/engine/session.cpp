/*
 * Runs one Engine.IO session over long-polling, a WebSocket, or the change from the first to the
 * second. Outgoing batches go through deliver, which writes to the WebSocket if there is one and
 * otherwise buffers until a poll can take them; incoming packets from either transport end in
 * receive. send and close may be called from any thread because they post to the strand, while the
 * other steps must already run on it, which is why the state has no lock. The heartbeat closes a
 * silent client, and every ending passes through close_now.
 */
#include "realtime/engine/session.hpp"

#include <utility>

#include <boost/asio/post.hpp>
#include <boost/json.hpp>

#include "logging/logger.hpp"
#include "realtime/engine/replies.hpp"

namespace tavrel::realtime::engine {

namespace asio = boost::asio;

// Both timers are built on the strand, so their handlers never run alongside other work of the
// session.
Session::Session(std::string sid, Strand strand, Handshake handshake, std::shared_ptr<const Options> options,
                 std::function<void(const std::string&)> on_closed)
    : sid_(std::move(sid)),
      strand_(strand),
      handshake_(std::move(handshake)),
      options_(std::move(options)),
      on_closed_(std::move(on_closed)),
      heartbeat_(strand),
      upgrade_timer_(strand) {}

std::string Session::open_data(bool can_upgrade) const {
  boost::json::array upgrades;
  if (can_upgrade) upgrades.emplace_back("websocket");
  boost::json::object open{{"sid", sid_},
                           {"upgrades", std::move(upgrades)},
                           {"pingInterval", options_->ping_interval.count()},
                           {"pingTimeout", options_->ping_timeout.count()},
                           {"maxPayload", options_->max_payload}};
  return boost::json::serialize(open);
}

void Session::send(std::vector<Packet> packets) { send(batch_of(std::move(packets))); }

// Posts even when already on the strand, so batches keep the order of the calls and a caller is
// never re-entered.
void Session::send(Batch batch) {
  asio::post(strand_, [self = shared_from_this(), batch = std::move(batch)]() mutable {
    self->deliver(std::move(batch));
  });
}

void Session::deliver(Batch batch) {
  if (closed_) return;
  if (ws_) return ws_->send(batch);
  // Counts frame bytes before base64, so a polling body with binary data can be larger than this
  // total.
  buffered_bytes_ += batch_bytes(*batch);
  buffer_.push_back(std::move(batch));
  // Tested before the flush, so the limit also holds for a batch that finds a poll waiting. A
  // total equal to the limit is still accepted.
  if (buffered_bytes_ > options_->max_queued_bytes) {
    // The client stopped polling: give up on it rather than buffer without end.
    return close_now("transport error");
  }
  flush_poll();
}

void Session::close(std::string reason) {
  asio::post(strand_, [self = shared_from_this(), reason = std::move(reason)] { self->close_now(reason); });
}

void Session::start_polling() { schedule_ping(); }

void Session::start_websocket(std::shared_ptr<WebSocketTransport> ws) {
  ws_ = std::move(ws);
  // The session owns the transport and the transport holds these handlers; strong pointers would
  // form a cycle.
  std::weak_ptr<Session> weak = weak_from_this();
  ws_->start({[weak](Packet packet) {
                if (auto self = weak.lock()) self->receive(std::move(packet));
              },
              [weak] {
                if (auto self = weak.lock()) self->close_now("transport close");
              }});
  schedule_ping();
}

void Session::poll(Respond respond) {
  if (closed_) return respond(error_reply(ErrorCode::UnknownSid));
  if (ws_) return respond(error_reply(ErrorCode::BadRequest));
  if (pending_poll_) {
    // Two polls at once: the client is confused; end the session.
    respond(error_reply(ErrorCode::BadRequest));
    // The earlier poll is still stored and is answered with a Close packet by this call.
    return close_now("transport error");
  }
  pending_poll_ = std::move(respond);
  // During an upgrade polls are released at once and the buffer is kept for the WebSocket.
  if (upgrading_) return answer_poll_with(Packet::of(PacketType::Noop));
  flush_poll();
}

void Session::post(const std::string& body, Respond respond) {
  if (closed_) return respond(error_reply(ErrorCode::UnknownSid));
  if (ws_) return respond(error_reply(ErrorCode::BadRequest));
  if (body.size() > options_->max_payload) {
    respond(error_reply(ErrorCode::BadRequest, 413));
    return close_now("transport error");
  }
  auto packets = decode_payload(body);
  if (!packets) {
    respond(error_reply(ErrorCode::BadRequest));
    return close_now("parse error");
  }
  // Answered before the packets are handled, so a listener or a Close packet cannot delay or
  // change the reply.
  respond(ok_reply());
  for (auto& packet : *packets) {
    // A Close packet ends the session in the middle of the body; the packets after it are dropped.
    if (closed_) break;
    receive(std::move(packet));
  }
}

void Session::receive(Packet packet) {
  switch (packet.type) {
    case PacketType::Pong:
      // Only the answer to our ping counts; unasked pongs must not keep a dead session alive.
      if (!awaiting_pong_) break;
      awaiting_pong_ = false;
      schedule_ping();
      break;
    case PacketType::Message:
      if (listener_) listener_->on_message(std::move(packet));
      break;
    case PacketType::Close:
      // The client closes: a poll still waiting is released with a noop, as the protocol has it.
      answer_poll_with(Packet::of(PacketType::Noop));
      // Comes after the noop, because close_now would answer a waiting poll with Close instead.
      close_now("transport close");
      break;
    default:
      break;  // pings from old clients, stray noops: nothing to do
  }
}

// Sends the whole buffer as one answer, but only if a poll waits, there is something to send and
// no upgrade is under way. Callers may therefore call it whenever one of these changes.
void Session::flush_poll() {
  if (!pending_poll_ || buffer_.empty() || upgrading_) return;
  auto body = encode_payload(buffer_);
  buffer_.clear();
  buffered_bytes_ = 0;
  // A ping marked unsent is in the buffer just encoded, so from here on a pong is expected.
  if (std::exchange(ping_unsent_, false)) awaiting_pong_ = true;
  // Cleared before the call, as a moved-from std::function has no specified state and a poll must
  // be answered only once.
  auto respond = std::move(pending_poll_);
  pending_poll_ = nullptr;
  respond(payload_reply(std::move(body)));
}

void Session::answer_poll_with(Packet packet) {
  if (!pending_poll_) return;
  auto respond = std::move(pending_poll_);
  pending_poll_ = nullptr;
  respond(payload_reply(encode_payload({packet})));
}

// Waits ping_interval, sends a ping, then gives the client ping_timeout to answer; a pong calls
// this again. With the defaults a silent client is closed 45 seconds after the cycle starts. Each
// stage takes a new generation number, because cancelling a timer cannot recall a handler that is
// already queued, and the number makes such a handler return.
void Session::schedule_ping() {
  const auto generation = ++heartbeat_generation_;
  heartbeat_.expires_after(options_->ping_interval);
  heartbeat_.async_wait([weak = weak_from_this(), generation](boost::system::error_code ec) {
    auto self = weak.lock();
    if (ec || !self || self->closed_ || generation != self->heartbeat_generation_) return;
    // A WebSocket sends the ping at once; under polling it waits in the buffer, and flush_poll or
    // finish_upgrade later turns unsent into awaited.
    self->awaiting_pong_ = static_cast<bool>(self->ws_);
    self->ping_unsent_ = !self->ws_;
    const auto pong_generation = ++self->heartbeat_generation_;
    self->heartbeat_.expires_after(self->options_->ping_timeout);
    self->heartbeat_.async_wait([weak, pong_generation](boost::system::error_code ec) {
      auto self = weak.lock();
      if (ec || !self || self->closed_ || pong_generation != self->heartbeat_generation_) return;
      // An unsent ping counts as well: no poll came to fetch it in time.
      if (self->awaiting_pong_ || self->ping_unsent_) self->close_now("ping timeout");
    });
    // Comes last because deliver may flush, which reads the flags set above, or close the session,
    // which must cancel the new timer.
    self->deliver(batch_of({Packet::of(PacketType::Ping)}));
  });
}

void Session::probe(std::shared_ptr<WebSocketTransport> ws) {
  if (closed_ || ws_ || probe_) return ws->close();
  probe_ = std::move(ws);
  std::weak_ptr<Session> weak = weak_from_this();
  probe_->start({[weak](Packet packet) {
                   if (auto self = weak.lock()) self->on_probe_packet(std::move(packet));
                 },
                 [weak] {
                   if (auto self = weak.lock()) self->drop_probe();
                 }});
  upgrade_timer_.expires_after(options_->upgrade_timeout);
  // Remembers which probe it was started for, so a late expiry cannot drop a newer one. With both
  // gone the comparison is null against null, hence the second check.
  upgrade_timer_.async_wait([weak, probe = std::weak_ptr(probe_)](boost::system::error_code ec) {
    auto self = weak.lock();
    if (ec || !self || self->probe_ != probe.lock()) return;
    if (self->probe_) self->drop_probe();
  });
}

// Accepts exactly one order: ping "probe", then upgrade. Anything else, a repeated ping included,
// drops the probe and leaves the session on polling.
void Session::on_probe_packet(Packet packet) {
  if (packet.type == PacketType::Ping && packet.data == "probe" && !upgrading_) {
    probe_->send(Packet::of(PacketType::Pong, "probe"));
    // The client now pauses polling: a waiting poll is released with a noop.
    upgrading_ = true;
    answer_poll_with(Packet::of(PacketType::Noop));
    return;
  }
  if (packet.type == PacketType::Upgrade && upgrading_) return finish_upgrade();
  drop_probe();
}

void Session::finish_upgrade() {
  upgrade_timer_.cancel();
  answer_poll_with(Packet::of(PacketType::Noop));
  ws_ = std::move(probe_);
  probe_.reset();
  upgrading_ = false;
  std::weak_ptr<Session> weak = weak_from_this();
  // The transport was started as a probe, so only its handlers are replaced; packets now go to
  // receive, and a loss ends the session.
  ws_->set_events({[weak](Packet packet) {
                     if (auto self = weak.lock()) self->receive(std::move(packet));
                   },
                   [weak] {
                     if (auto self = weak.lock()) self->close_now("transport close");
                   }});
  // Runs on the strand before any later deliver, so buffered batches keep their place ahead of new
  // ones.
  for (const auto& batch : buffer_) ws_->send(batch);
  buffer_.clear();
  buffered_bytes_ = 0;
  if (std::exchange(ping_unsent_, false)) awaiting_pong_ = true;
}

void Session::drop_probe() {
  if (probe_) probe_->close();
  probe_.reset();
  upgrade_timer_.cancel();
  // Must be cleared before flush_poll, which holds everything back while an upgrade is under way.
  upgrading_ = false;
  flush_poll();
}

void Session::close_now(const std::string& reason) {
  if (closed_) return;
  logger().debug("Real-time session closed", {{"reason", reason}});
  // Set first, so that any call coming back in from the steps below returns at once.
  closed_ = true;
  ++heartbeat_generation_;
  heartbeat_.cancel();
  upgrade_timer_.cancel();
  if (pending_poll_) {
    upgrading_ = false;
    answer_poll_with(Packet::of(PacketType::Close));
  }
  buffer_.clear();
  buffered_bytes_ = 0;
  if (ws_) ws_->close();
  if (probe_) probe_->close();
  ws_.reset();
  probe_.reset();
  // The server drops its reference here, so the caller must hold its own for the rest of the
  // function.
  if (on_closed_) on_closed_(sid_);
  on_closed_ = nullptr;
  // Moved out so that it hears of the close once, after all other state is settled.
  if (auto listener = std::move(listener_)) listener->on_close(reason);
}

}  // namespace tavrel::realtime::engine
