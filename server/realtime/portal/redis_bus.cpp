/*
 * Turns room broadcasts and session-end notices into JSON messages on one Redis channel, and turns
 * those of other processes back into local deliveries. Callers only append to an outbox under the
 * mutex; one thread empties it into Redis, while a second blocks on a subscription over a
 * connection of its own. Redis hands a process its own messages too, so each carries the sender's
 * node name and the receiving side skips those that match. start() launches both threads, and
 * stop() sets a flag, wakes or unblocks them and joins them.
 */
#include "realtime/portal/redis_bus.hpp"

#include <hiredis/hiredis.h>
#include <sys/socket.h>

#include <boost/json.hpp>

#include "base/metrics.hpp"
#include "logging/logger.hpp"

namespace tavrel::realtime::portal {

namespace json = boost::json;

namespace {

// Most messages, and most bytes, kept while Redis is unreachable or slow; older ones are dropped.
constexpr std::size_t kMaxOutbox = 10000;
// Counted over the serialized JSON; publish() applies the same limit to a single broadcast.
constexpr std::size_t kMaxOutboxBytes = 64 * 1000 * 1000;

}  // namespace

RedisBus::RedisBus(const std::string& redis_url, std::string node, std::weak_ptr<socket::Server> server)
    : endpoint_(redis::parseRedisUrl(redis_url)),
      node_(std::move(node)),
      server_(std::move(server)),
      client_(std::make_shared<redis::RespClient>(endpoint_, redis::RedisTimeouts{})) {}

// Destroying a std::thread that is still joinable ends the process, so both have to be joined
// first.
RedisBus::~RedisBus() { stop(); }

void RedisBus::start() {
  publisher_ = std::thread([this] { publish_loop(); });
  subscriber_ = std::thread([this] { subscribe_loop(); });
}

void RedisBus::stop() {
  // The first call does the work; a later one returns at once, even if the first is still joining.
  if (stopping_.exchange(true)) return;
  wake_.notify_all();
  // The subscriber reads without a timeout, so its join would hang unless the read fails.
  // shutdown() causes that and leaves closing the descriptor to redisFree() on the subscriber's
  // own thread.
  if (int fd = subscriber_fd_.load(); fd >= 0) ::shutdown(fd, SHUT_RDWR);
  if (publisher_.joinable()) publisher_.join();
  if (subscriber_.joinable()) subscriber_.join();
}

// Frames become pairs of a flag and text, with base64 for binary ones because JSON strings cannot
// hold arbitrary bytes: "hi" goes as [0,"hi"], the bytes 1 2 3 as [1,"AQID"].
void RedisBus::publish(const std::string& nsp, const std::string& room, const std::string& except_id,
                       const engine::Batch& packets, const socket::Audience& audience) {
  json::array encoded;
  for (const auto& frame : *packets) {
    encoded.push_back(json::array{frame.binary ? 1 : 0, frame.binary ? engine::base64_encode(frame.bytes) : frame.bytes});
  }
  json::object body{{"n", node_}, {"s", nsp}, {"r", room}, {"x", except_id}, {"p", std::move(encoded)}};
  // Left out when there is no audience. An empty list means something else: deliver() then counts
  // every socket as an outsider.
  if (audience) body["u"] = json::array(audience->begin(), audience->end());
  auto message = json::serialize(body);
  // queue() would throw out everything that waits and still exceed the limit.
  if (message.size() > kMaxOutboxBytes) {
    logger().warn("Real-time broadcast too large for other processes dropped", {{"bytes", message.size()}});
    return;
  }
  queue(std::move(message));
}

void RedisBus::publish_session_end(const auth::SessionEnd& ended) {
  // The "e" key marks this kind of message; receive() looks for it before the broadcast fields.
  queue(json::serialize(json::object{{"n", node_}, {"e", json::object{{"u", ended.user_id}, {"s", ended.session_id}}}}));
}

void RedisBus::queue(std::string message) {
  std::lock_guard lock(mutex_);
  // Evicts from the front until the new message fits. With 63,999,900 bytes waiting and 300
  // arriving, the oldest go until at least 200 bytes are free.
  while (!outbox_.empty() && (outbox_.size() >= kMaxOutbox || outbox_bytes_ + message.size() > kMaxOutboxBytes)) {
    outbox_bytes_ -= outbox_.front().size();
    outbox_.pop_front();
  }
  outbox_bytes_ += message.size();
  outbox_.push_back(std::move(message));
  wake_.notify_one();
}

void RedisBus::publish_loop() {
  while (true) {
    std::string message;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !outbox_.empty(); });
      // Tested before the outbox is read, so messages still waiting at the stop are not sent.
      if (stopping_) return;
      message = std::move(outbox_.front());
      outbox_.pop_front();
      outbox_bytes_ -= message.size();
    }
    try {
      // Runs without the lock, so a slow Redis does not hold up queue(). The message has already
      // left the outbox and is not queued again after a failure.
      client_->command({"PUBLISH", kBusChannel, message});
    } catch (const std::exception& e) {
      metrics::process().redis_failures_realtime.add();
      logger().warn("Real-time broadcast to other processes failed", {{"error", e.what()}});
    }
  }
}

// Each pass is the life of one connection: connect, sign in, subscribe, read until an error, free,
// pause. Redis keeps nothing for absent subscribers, so broadcasts sent between two passes are
// missed.
void RedisBus::subscribe_loop() {
  while (!stopping_) {
    timeval timeout{1, 0};
    redisContext* ctx = redisConnectWithTimeout(endpoint_.host.c_str(), endpoint_.port, timeout);
    bool ok = ctx && !ctx->err;
    if (ok && !endpoint_.password.empty()) {
      auto* reply = endpoint_.username.empty()
                        ? static_cast<redisReply*>(redisCommand(ctx, "AUTH %s", endpoint_.password.c_str()))
                        : static_cast<redisReply*>(redisCommand(ctx, "AUTH %s %s", endpoint_.username.c_str(),
                                                                endpoint_.password.c_str()));
      ok = reply && reply->type != REDIS_REPLY_ERROR;
      if (reply) freeReplyObject(reply);
    }
    if (ok) {
      redisSetTimeout(ctx, timeval{0, 0});  // block until a message or the shutdown
      auto* reply = static_cast<redisReply*>(redisCommand(ctx, "SUBSCRIBE %s", kBusChannel));
      ok = reply && reply->type != REDIS_REPLY_ERROR;
      if (reply) freeReplyObject(reply);
    }
    if (ok) {
      // Store first, then look at the flag: a stop() that ran before the store saw -1 and shut
      // nothing down, and the check on the next line catches that case.
      subscriber_fd_ = ctx->fd;
      if (stopping_) ::shutdown(ctx->fd, SHUT_RDWR);
      void* raw = nullptr;
      while (!stopping_ && redisGetReply(ctx, &raw) == REDIS_OK) {
        auto* reply = static_cast<redisReply*>(raw);
        // A published message arrives as kind, channel and payload. The payload is copied by
        // length because it may contain null bytes.
        if (reply && reply->type == REDIS_REPLY_ARRAY && reply->elements == 3 && reply->element[2]->type == REDIS_REPLY_STRING) {
          receive(std::string(reply->element[2]->str, reply->element[2]->len));
        }
        if (reply) freeReplyObject(reply);
      }
      // Reset before redisFree() closes the descriptor, whose number may then be given to another
      // connection.
      subscriber_fd_ = -1;
    }
    if (!stopping_) {
      metrics::process().redis_failures_realtime.add();
      logger().warn("Real-time subscription to Redis lost; reconnecting");
    }
    if (ctx) redisFree(ctx);
    // Waits a second in slices of 100 ms, so a stop is noticed within one slice.
    for (int i = 0; i < 10 && !stopping_; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

void RedisBus::receive(const std::string& message) {
  boost::system::error_code ec;
  auto value = json::parse(message, ec);
  if (ec || !value.is_object()) return;
  const auto& o = value.as_object();
  const auto* node = o.if_contains("n");
  // Our own notice fails this test and is dropped below, since it has no "s" or "r" at the top
  // level.
  if (const auto* ended = o.if_contains("e"); ended && node && node->is_string() && node->as_string() != node_) {
    return receive_session_end(*ended);
  }
  const auto* nsp = o.if_contains("s");
  const auto* room = o.if_contains("r");
  const auto* except = o.if_contains("x");
  const auto* packets = o.if_contains("p");
  if (!node || !nsp || !room || !except || !packets || !node->is_string() || !nsp->is_string() ||
      !room->is_string() || !except->is_string() || !packets->is_array()) {
    return;
  }
  if (node->as_string() == node_) return;  // our own broadcast, already delivered here
  auto server = server_.lock();
  auto target = server ? server->find(std::string(nsp->as_string())) : nullptr;
  if (!target) return;
  std::vector<engine::Frame> decoded;
  for (const auto& item : packets->as_array()) {
    if (!item.is_array() || item.as_array().size() != 2 || !item.as_array()[1].is_string()) return;
    const bool binary = item.as_array()[0] == json::value(1);
    std::string data(item.as_array()[1].as_string());
    if (binary) {
      auto bytes = engine::base64_decode(data);
      if (!bytes) return;
      decoded.push_back({true, std::move(*bytes)});
    } else {
      decoded.push_back({false, std::move(data)});
    }
  }
  socket::Audience audience;
  if (const auto* users = o.if_contains("u")) {
    if (!users->is_array()) return;
    std::set<std::string> ids;
    for (const auto& id : users->as_array()) {
      if (!id.is_string()) return;
      ids.emplace(id.as_string());
    }
    audience = std::make_shared<const std::set<std::string>>(std::move(ids));
  }
  // deliver() and not emit_to(), which would publish the broadcast again and send it round the
  // processes without end.
  target->deliver(std::string(room->as_string()), std::make_shared<const std::vector<engine::Frame>>(std::move(decoded)),
                  std::string(except->as_string()), audience);
}

}  // namespace tavrel::realtime::portal

namespace tavrel::realtime::portal {

// Needs a non-empty user id, but passes an empty session id on to the handler as it is.
void RedisBus::receive_session_end(const boost::json::value& ended) {
  if (!session_end_ || !ended.is_object()) return;
  const auto* user = ended.as_object().if_contains("u");
  const auto* session = ended.as_object().if_contains("s");
  if (!user || !session || !user->is_string() || !session->is_string() || user->as_string().empty()) return;
  session_end_({std::string(user->as_string()), std::string(session->as_string())});
}

}  // namespace tavrel::realtime::portal
