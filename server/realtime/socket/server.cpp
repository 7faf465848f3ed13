/*
 * Runs Socket.IO connections on top of Engine.IO sessions. A Client decodes its session's
 * messages, connects namespaces after an optional middleware check, and hands events and acks to
 * the Socket of the packet's namespace. A Namespace keeps its sockets and rooms under a mutex and
 * turns a broadcast into one encoded batch, sent to local sockets and then to the bus. Handlers,
 * pending acks and the Client's maps have no lock: they belong to the session's strand, and work
 * from other threads is posted there. Each way of ending a connected socket leads to
 * Socket::closed().
 */
#include "realtime/socket/server.hpp"

#include <atomic>

#include <boost/asio/post.hpp>

#include "logging/logger.hpp"
#include "realtime/socket/client.hpp"

namespace tavrel::realtime::socket {

namespace json = boost::json;
namespace asio = boost::asio;

// ---- Socket

Socket::Socket(std::string id, std::shared_ptr<Namespace> nsp, std::weak_ptr<Client> client, json::object auth,
               const engine::Handshake& handshake)
    : id_(std::move(id)),
      nsp_(std::move(nsp)),
      client_(std::move(client)),
      auth_(std::move(auth)),
      handshake_(handshake),
      events_allowed_(nsp_->server_.options().event_rate, nsp_->server_.options().event_burst) {}

// The work is posted, so it runs after the caller has moved on, even when called from the strand
// itself. If the client is gone it is dropped without notice.
void Socket::run(std::function<void()> work) {
  auto client = client_.lock();
  if (!client) return;
  asio::post(client->session().strand(), std::move(work));
}

// A second handler for the same event replaces the first, while disconnect hooks add up.
void Socket::on(const std::string& event, EventHandler handler) { handlers_[event] = std::move(handler); }

void Socket::on_disconnect(std::function<void(const std::string&)> hook) {
  disconnect_hooks_.push_back(std::move(hook));
}

void Socket::send(Packet packet) {
  // Overwrites whatever the caller set, so a socket can speak only in its own namespace.
  packet.nsp = nsp_->name();
  if (auto client = client_.lock()) client->send(std::move(packet));
}

// Touches none of the state bound to the strand, so unlike emit_with_ack() it can send directly
// from the calling thread.
void Socket::emit(const std::string& event, json::array args, std::vector<std::string> buffers) {
  Packet packet;
  packet.type = PacketType::Event;
  packet.data = event_array(event, args);
  packet.buffers = std::move(buffers);
  send(std::move(packet));
}

// The id counter and the table of callbacks belong to the strand, so all of this runs there. The
// callback is stored before the packet goes out, so the reply finds it. There is no timeout: if
// the socket closes first, the callback is dropped without being called.
void Socket::emit_with_ack(const std::string& event, json::array args, std::function<void(Message)> on_ack) {
  run([self = shared_from_this(), event, args = std::move(args), on_ack = std::move(on_ack)]() mutable {
    if (!self->connected_) return;
    const auto id = self->next_ack_id_++;
    self->acks_[id] = std::move(on_ack);
    Packet packet;
    packet.type = PacketType::Event;
    packet.id = id;
    packet.data = event_array(event, args);
    self->send(std::move(packet));
  });
}

void Socket::join(const std::string& room) { nsp_->join(*this, room); }
void Socket::leave(const std::string& room) { nsp_->leave(*this, room); }

// Ends this namespace only; the session and its other sockets stay open, and the client may
// connect here again once forget() has removed the entry. The packet is sent before closed(), and
// `self` keeps the socket alive when the client's map lets go of it.
void Socket::disconnect() {
  run([self = shared_from_this()] {
    if (!self->connected_) return;
    Packet packet;
    packet.type = PacketType::Disconnect;
    self->send(std::move(packet));
    auto client = self->client_.lock();
    self->closed("server namespace disconnect");
    if (client) client->forget(self->nsp_->name());
  });
}

void Socket::dispatch(Packet packet) {
  // payload_valid() has already made sure that this is an array with at least one element.
  auto& array = packet.data->as_array();
  if (!array.front().is_string()) return;
  std::string event(array.front().as_string());
  // Taken before the handler is looked up, so events nobody handles use up the allowance too.
  if (!events_allowed_.take()) {
    logger().debug("Real-time event over the rate limit dropped", {{"event", event}, {"socket", id_}});
    return;
  }
  auto handler = handlers_.find(event);
  // Stays empty when the client asked for no reply, which is why handlers test it before calling.
  Ack ack;
  if (packet.id) {
    // Shared by all copies of the ack, so the first reply wins even if two threads answer. The
    // weak pointer lets a handler keep the ack for long without keeping the socket alive.
    auto answered = std::make_shared<std::atomic<bool>>(false);
    ack = [weak = weak_from_this(), id = *packet.id, answered](Message reply) {
      if (answered->exchange(true)) return;
      auto self = weak.lock();
      if (!self) return;
      Packet out;
      out.type = PacketType::Ack;
      out.id = id;
      out.data = std::move(reply.args);
      out.buffers = std::move(reply.buffers);
      self->send(std::move(out));
    };
  }
  if (handler == handlers_.end()) return;
  Message message;
  // Drops the event name: ["chat",1,2] reaches the handler as [1,2].
  message.args = json::array(array.begin() + 1, array.end());
  message.buffers = std::move(packet.buffers);
  auto run_handler = handler->second;  // a copy: the handler may replace itself
  try {
    run_handler(shared_from_this(), std::move(message), ack);
  } catch (const std::exception& e) {
    logger().warn("Real-time event handler failed", {{"event", event}, {"error", e.what()}});
  }
}

void Socket::receive_ack(Packet packet) {
  if (!packet.id) return;
  auto it = acks_.find(*packet.id);
  if (it == acks_.end()) return;
  // Taken out of the table before it is called, so a repeated ack for the same id finds nothing
  // and the callback may itself change the table.
  auto callback = std::move(it->second);
  acks_.erase(it);
  Message message;
  message.args = std::move(packet.data->as_array());
  message.buffers = std::move(packet.buffers);
  callback(std::move(message));
}

// The flag falls first, so a second call, even from within a hook, returns at once and the hooks
// run one time. The socket leaves the namespace before they run, so they find the rooms without
// it.
void Socket::closed(const std::string& reason) {
  if (!connected_) return;
  connected_ = false;
  nsp_->remove(*this);
  auto hooks = std::move(disconnect_hooks_);
  disconnect_hooks_.clear();
  // Handlers and ack callbacks may hold the socket itself; clearing them breaks such cycles so
  // that it can be freed.
  handlers_.clear();
  acks_.clear();
  for (auto& hook : hooks) {
    try {
      hook(reason);
    } catch (const std::exception& e) {
      logger().warn("Real-time disconnect hook failed", {{"error", e.what()}});
    }
  }
}

// ---- Namespace

void Namespace::add(const SocketPtr& socket) {
  std::lock_guard lock(mutex_);
  // Held weakly here; the Client's map is what owns a connected socket.
  sockets_[socket->id()] = socket;
}

void Namespace::remove(const Socket& socket) {
  std::lock_guard lock(mutex_);
  sockets_.erase(socket.id());
  // Sockets keep no list of their rooms, so each close walks all rooms of the namespace. Rooms
  // left empty are erased, or the map would grow with every name ever used.
  for (auto it = rooms_.begin(); it != rooms_.end();) {
    it->second.erase(socket.id());
    it = it->second.empty() ? rooms_.erase(it) : std::next(it);
  }
}

// The check and the insertion share one lock with remove(). A join that arrives after the close,
// such as from store work that took its time, would otherwise leave an id in the room that nothing
// removes.
void Namespace::join(const Socket& socket, const std::string& room) {
  std::lock_guard lock(mutex_);
  if (!sockets_.count(socket.id())) return;  // already gone
  rooms_[room].insert(socket.id());
}

void Namespace::leave(const Socket& socket, const std::string& room) {
  std::lock_guard lock(mutex_);
  auto it = rooms_.find(room);
  if (it == rooms_.end()) return;
  it->second.erase(socket.id());
  if (it->second.empty()) rooms_.erase(it);
}

// An empty room name means the whole namespace. The result owns its sockets, so callers can send
// to them after the lock is released.
std::vector<SocketPtr> Namespace::sockets_in(const std::string& room) const {
  std::vector<SocketPtr> out;
  std::lock_guard lock(mutex_);
  if (room.empty()) {
    for (auto& [id, weak] : sockets_) {
      if (auto socket = weak.lock()) out.push_back(std::move(socket));
    }
    return out;
  }
  auto it = rooms_.find(room);
  if (it == rooms_.end()) return out;
  for (const auto& id : it->second) {
    auto found = sockets_.find(id);
    if (found == sockets_.end()) continue;
    if (auto socket = found->second.lock()) out.push_back(std::move(socket));
  }
  return out;
}

std::size_t Namespace::size() const {
  std::lock_guard lock(mutex_);
  return sockets_.size();
}

// Encodes once, however many sockets listen. The bus is optional, and without one the broadcast
// stays in this process. The excepted id and the audience travel along, since other processes
// apply them to their own sockets.
void Namespace::emit_to(const std::string& room, const std::string& event, json::array args,
                        const std::string& except_id, Audience audience) {
  Packet packet;
  packet.type = PacketType::Event;
  packet.nsp = name_;
  packet.data = event_array(event, args);
  auto packets = encode_batch(std::move(packet));
  deliver(room, packets, except_id, audience);
  if (auto* bus = server_.bus()) bus->publish(name_, room, except_id, packets, audience);
}

// Holds no lock while sending, and must not when it calls leave(), which takes the same mutex.
// With an audience of a and b, a room holding sockets of a, b and c sends to the first two and
// removes c's. The excepted socket is passed over before that test and so keeps its place.
void Namespace::deliver(const std::string& room, const engine::Batch& packets, const std::string& except_id,
                        const Audience& audience) {
  std::vector<SocketPtr> outsiders;
  for (const auto& socket : sockets_in(room)) {
    if (socket->id() == except_id) continue;
    if (audience && !audience->count(socket->user())) {
      outsiders.push_back(socket);
      continue;
    }
    if (auto client = socket->client_.lock()) client->send_encoded(packets);
  }
  // Sockets whose user is no longer among those the room is for stop hearing it.
  if (!room.empty()) {
    for (const auto& socket : outsiders) leave(*socket, room);
  }
}

// ---- Server

Server::Server(std::shared_ptr<engine::Server> engine, ServerOptions options)
    : engine_(std::move(engine)), options_(options) {}

// Needs the server to be owned by a shared_ptr. The callback holds it weakly, because the server
// owns the engine and a strong pointer would keep both alive.
void Server::attach() {
  std::weak_ptr<Server> weak = weak_from_this();
  engine_->on_connection([weak](const std::shared_ptr<engine::Session>& session) {
    auto self = weak.lock();
    if (!self) return session->close("server shutting down");
    auto client = std::make_shared<Client>(session, self);
    session->set_listener(client);
    client->start();
  });
}

// Creates the namespace on first use, while find() does not, so a name sent by a client cannot
// create one. The reference stays valid because the map holds the object by shared_ptr and nothing
// here erases it.
Namespace& Server::of(const std::string& name) {
  std::lock_guard lock(mutex_);
  auto& nsp = namespaces_[name];
  if (!nsp) nsp = std::make_shared<Namespace>(name, *this);
  return *nsp;
}

std::shared_ptr<Namespace> Server::find(const std::string& name) const {
  std::lock_guard lock(mutex_);
  auto it = namespaces_.find(name);
  return it == namespaces_.end() ? nullptr : it->second;
}

// ---- Client

Client::Client(std::shared_ptr<engine::Session> session, std::shared_ptr<Server> server)
    : session_(std::move(session)),
      server_(server),
      decoder_(server->engine().options().max_payload),
      connect_timer_(session_->strand()) {}

// A connection still waiting for its middleware does not count as joined, so a slow check also
// runs into this timeout.
void Client::start() {
  auto server = server_.lock();
  if (!server) return;
  connect_timer_.expires_after(server->options().connect_timeout);
  connect_timer_.async_wait([weak = weak_from_this()](boost::system::error_code ec) {
    auto self = weak.lock();
    // A cancel may come when the callback is already queued and `ec` is clear, so the state is
    // tested as well.
    if (ec || !self || self->closed_ || !self->sockets_.empty()) return;
    self->session_->close("connect timeout");
  });
}

void Client::send(Packet packet) { session_->send(encode_batch(std::move(packet))); }

void Client::malformed() {
  logger().debug("Real-time connection sent a malformed packet", {{"address", session_->handshake().remote_address}});
  session_->close("parse error");
}

void Client::on_message(engine::Packet message) {
  if (closed_) return;
  auto result = message.binary ? decoder_.add_binary(std::move(message.data)) : decoder_.add_text(message.data);
  if (result == Decoder::Result::Invalid) return malformed();
  if (result == Decoder::Result::Packet) handle(decoder_.take());
}

void Client::handle(Packet packet) {
  switch (packet.type) {
    case PacketType::Connect:
      return connect(std::move(packet));
    case PacketType::Event:
    case PacketType::BinaryEvent: {
      auto it = sockets_.find(packet.nsp);
      // An event for a namespace that is not joined is ignored, and the session stays open.
      if (it != sockets_.end()) it->second->dispatch(std::move(packet));
      return;
    }
    case PacketType::Ack:
    case PacketType::BinaryAck: {
      auto it = sockets_.find(packet.nsp);
      if (it != sockets_.end()) it->second->receive_ack(std::move(packet));
      return;
    }
    case PacketType::Disconnect: {
      auto it = sockets_.find(packet.nsp);
      if (it == sockets_.end()) return;
      // Keeps the socket alive, since erasing the entry may drop its last owner before closed()
      // runs.
      auto socket = it->second;
      sockets_.erase(it);
      socket->closed("client namespace disconnect");
      return;
    }
    case PacketType::ConnectError:
      // Only the server sends this type, so from a client it is an error.
      return malformed();
  }
}

void Client::connect(Packet packet) {
  // A repeated request is ignored, whether the first is finished or still being checked.
  if (sockets_.count(packet.nsp) || connecting_.count(packet.nsp)) return;
  auto server = server_.lock();
  auto nsp = server ? server->find(packet.nsp) : nullptr;
  if (!nsp) return refuse(packet.nsp, {"Invalid namespace", nullptr});
  json::object auth = packet.data ? std::move(packet.data->as_object()) : json::object{};
  auto socket = std::make_shared<Socket>(engine::random_id(), nsp, weak_from_this(), std::move(auth),
                                         session_->handshake());
  // Entered before the middleware runs, because finish_connect() accepts an answer only for the
  // socket listed here.
  connecting_[packet.nsp] = socket;
  if (!nsp->middleware_) return finish_connect(socket, std::nullopt);
  std::weak_ptr<Client> weak = weak_from_this();
  // The middleware may answer later and from another thread, so the result is posted to the
  // strand. The client is held weakly and may be gone by then.
  auto next = [weak, socket](std::optional<ConnectError> error) {
    auto self = weak.lock();
    if (!self) return;
    asio::post(self->session_->strand(),
               [self, socket, error = std::move(error)]() mutable { self->finish_connect(socket, std::move(error)); });
  };
  try {
    nsp->middleware_(socket, std::move(next));
  } catch (const std::exception& e) {
    logger().warn("Real-time connection check failed", {{"error", e.what()}});
    // If the middleware had already answered before it threw, that answer is still queued; this
    // one removes the entry, and the queued one then finds nothing.
    finish_connect(socket, ConnectError{"Server error", nullptr});
  }
}

void Client::finish_connect(const SocketPtr& socket, std::optional<ConnectError> error) {
  const auto& name = socket->nsp().name();
  auto it = connecting_.find(name);
  // Drops answers that come after the close, a second answer, and an answer to an earlier attempt
  // after the client has tried the same name again.
  if (closed_ || it == connecting_.end() || it->second != socket) return;
  connecting_.erase(it);
  if (error) return refuse(name, *error);
  sockets_[name] = socket;
  socket->connected_ = true;
  // Must come before the connection handler, since Namespace::join() ignores sockets that were not
  // added. The Connect reply also goes out first, so the client has its id before any event the
  // handler sends.
  socket->nsp().add(socket);
  connect_timer_.cancel();
  Packet reply;
  reply.type = PacketType::Connect;
  reply.nsp = name;
  reply.data = json::object{{"sid", socket->id()}};
  send(std::move(reply));
  if (socket->nsp().on_connection_) {
    try {
      socket->nsp().on_connection_(socket);
    } catch (const std::exception& e) {
      logger().warn("Real-time connection handler failed", {{"error", e.what()}});
    }
  }
}

// The session stays open, so the client can try another namespace or other credentials until the
// connect timeout.
void Client::refuse(const std::string& nsp, const ConnectError& error) {
  Packet packet;
  packet.type = PacketType::ConnectError;
  packet.nsp = nsp;
  json::object body{{"message", error.message}};
  if (!error.data.is_null()) body["data"] = error.data;
  packet.data = std::move(body);
  send(std::move(packet));
}

void Client::forget(const std::string& nsp) { sockets_.erase(nsp); }

void Client::on_close(const std::string& reason) {
  if (closed_) return;
  closed_ = true;
  connect_timer_.cancel();
  // Moved out first, so that nothing a hook does to the map disturbs this loop. Sockets still in
  // `connecting_` were not connected yet, so they are dropped without running any hooks.
  auto sockets = std::move(sockets_);
  sockets_.clear();
  connecting_.clear();
  for (auto& [name, socket] : sockets) socket->closed(reason);
}

}  // namespace tavrel::realtime::socket
