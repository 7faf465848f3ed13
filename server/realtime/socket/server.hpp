#pragma once
// Socket.IO 5 on top of the Engine.IO sessions: namespaces with a connection check, sockets with event
// handlers and acknowledgements, rooms, and broadcasts that an optional bus carries to other processes.
//
//   auto io = std::make_shared<socket::Server>(engine);
//   io->of("/").on_connection([](const SocketPtr& socket) {
//     socket->on("ping", [](const SocketPtr& s, Message m, const Ack& ack) { if (ack) ack(m); });
//   });
//
// Event handlers, connection handlers and disconnect hooks run on the connection's strand (a network
// thread): they must not block. Emitting, joining and leaving are safe from any thread.
#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include <boost/json.hpp>

#include "realtime/engine/server.hpp"
#include "realtime/socket/packet.hpp"
#include "realtime/socket/token_bucket.hpp"

namespace tavrel::realtime::socket {

class Socket;
class Namespace;
class Client;
class Server;
using SocketPtr = std::shared_ptr<Socket>;

// Event arguments (after the name) with the bytes of any binary placeholders among them.
struct Message {
  boost::json::array args;
  std::vector<std::string> buffers;
};

// Answers an event; empty when the sender asked for no acknowledgement. Call at most once.
using Ack = std::function<void(Message)>;
using EventHandler = std::function<void(const SocketPtr&, Message, const Ack&)>;

struct ConnectError {
  std::string message;
  boost::json::value data;  // null: none
};
// Decides whether a socket may join a namespace; may answer later and from any thread.
using Middleware = std::function<void(const SocketPtr&, std::function<void(std::optional<ConnectError>)> next)>;

// The users a broadcast is for (by the user each socket was tagged with); null: everyone in the room.
// A socket in the room whose user is not among them hears nothing and leaves the room.
using Audience = std::shared_ptr<const std::set<std::string>>;

// Carries room broadcasts to other server processes. `deliver` gets what other processes published.
class Bus {
 public:
  virtual ~Bus() = default;
  virtual void publish(const std::string& nsp, const std::string& room, const std::string& except_id,
                       const engine::Batch& packets, const Audience& audience) = 0;
};

class Socket : public std::enable_shared_from_this<Socket> {
 public:
  Socket(std::string id, std::shared_ptr<Namespace> nsp, std::weak_ptr<Client> client, boost::json::object auth,
         const engine::Handshake& handshake);

  const std::string& id() const { return id_; }
  const boost::json::object& auth() const { return auth_; }
  // The user the application signed this socket in as (for broadcasts to some users only). Set it before
  // the socket joins any room.
  void set_user(std::string user) { user_ = std::move(user); }
  const std::string& user() const { return user_; }
  const engine::Handshake& handshake() const { return handshake_; }
  Namespace& nsp() { return *nsp_; }
  bool connected() const { return connected_; }
  // Values the application keeps with the socket; touch only on the socket's strand.
  std::any& data() { return data_; }
  // Runs `work` on the socket's strand.
  void run(std::function<void()> work);

  void on(const std::string& event, EventHandler handler);
  // Called once when the socket leaves, with the reason ("client namespace disconnect", "transport close",
  // "ping timeout", "server namespace disconnect", ...).
  void on_disconnect(std::function<void(const std::string& reason)> hook);

  void emit(const std::string& event, boost::json::array args = {}, std::vector<std::string> buffers = {});
  void emit_with_ack(const std::string& event, boost::json::array args, std::function<void(Message)> on_ack);
  void join(const std::string& room);
  void leave(const std::string& room);
  // Takes the socket out of the namespace and tells the client so.
  void disconnect();

 private:
  friend class Client;
  friend class Namespace;
  void send(Packet packet);
  void dispatch(Packet packet);
  void receive_ack(Packet packet);
  void closed(const std::string& reason);

  std::string id_;
  std::shared_ptr<Namespace> nsp_;
  std::weak_ptr<Client> client_;
  boost::json::object auth_;
  std::string user_;
  engine::Handshake handshake_;
  TokenBucket events_allowed_;
  std::any data_;
  bool connected_ = false;
  std::unordered_map<std::string, EventHandler> handlers_;
  std::vector<std::function<void(const std::string&)>> disconnect_hooks_;
  std::uint64_t next_ack_id_ = 0;
  std::unordered_map<std::uint64_t, std::function<void(Message)>> acks_;
};

class Namespace : public std::enable_shared_from_this<Namespace> {
 public:
  Namespace(std::string name, Server& server) : name_(std::move(name)), server_(server) {}

  const std::string& name() const { return name_; }
  void use(Middleware middleware) { middleware_ = std::move(middleware); }
  void on_connection(std::function<void(const SocketPtr&)> handler) { on_connection_ = std::move(handler); }

  // Sends an event to every socket in `room` (every socket of the namespace when `room` is empty),
  // on this process and, through the bus, on the others; `except_id` is left out, and so is every socket
  // whose user is not in `audience` (when given). The event is encoded once for all recipients.
  void emit_to(const std::string& room, const std::string& event, boost::json::array args,
               const std::string& except_id = {}, Audience audience = nullptr);
  // Delivers already-encoded packets to this process's sockets in `room`.
  void deliver(const std::string& room, const engine::Batch& packets, const std::string& except_id,
               const Audience& audience = nullptr);
  std::vector<SocketPtr> sockets_in(const std::string& room) const;
  std::size_t size() const;

 private:
  friend class Socket;
  friend class Client;
  void add(const SocketPtr& socket);
  void remove(const Socket& socket);
  void join(const Socket& socket, const std::string& room);
  void leave(const Socket& socket, const std::string& room);

  std::string name_;
  Server& server_;
  Middleware middleware_;
  std::function<void(const SocketPtr&)> on_connection_;
  mutable std::mutex mutex_;
  std::unordered_map<std::string, std::weak_ptr<Socket>> sockets_;
  std::unordered_map<std::string, std::set<std::string>> rooms_;
};

struct ServerOptions {
  // A connection that joins no namespace within this time is closed.
  std::chrono::milliseconds connect_timeout{45000};
  // Events one socket may send: a burst of `event_burst`, then `event_rate` per second; the rest are
  // dropped. A rate of 0: no limit.
  double event_rate = 0;
  double event_burst = 0;
};

class Server : public std::enable_shared_from_this<Server> {
 public:
  Server(std::shared_ptr<engine::Server> engine, ServerOptions options = {});
  // Hooks itself to the engine; call once after construction.
  void attach();

  // The namespace of that name, created on first use.
  Namespace& of(const std::string& name);
  std::shared_ptr<Namespace> find(const std::string& name) const;
  void set_bus(std::shared_ptr<Bus> bus) { bus_ = std::move(bus); }
  Bus* bus() const { return bus_.get(); }
  const ServerOptions& options() const { return options_; }
  engine::Server& engine() { return *engine_; }

 private:
  std::shared_ptr<engine::Server> engine_;
  ServerOptions options_;
  std::shared_ptr<Bus> bus_;
  mutable std::mutex mutex_;
  std::map<std::string, std::shared_ptr<Namespace>> namespaces_;
};

}  // namespace tavrel::realtime::socket
