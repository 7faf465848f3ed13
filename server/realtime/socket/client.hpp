#pragma once
// The Socket.IO side of one Engine.IO session: puts packets together, runs namespace connections, routes
// packets to the sockets and closes the session on malformed input or when no namespace is joined in time.
#include <map>
#include <memory>
#include <string>

#include <boost/asio/steady_timer.hpp>

#include "realtime/engine/session.hpp"
#include "realtime/socket/packet.hpp"
#include "realtime/socket/server.hpp"

namespace tavrel::realtime::socket {

class Client : public engine::Listener, public std::enable_shared_from_this<Client> {
 public:
  Client(std::shared_ptr<engine::Session> session, std::shared_ptr<Server> server);
  void start();

  void on_message(engine::Packet packet) override;
  void on_close(const std::string& reason) override;

  // Thread-safe.
  void send(Packet packet);
  void send_encoded(engine::Batch packets) { session_->send(std::move(packets)); }
  engine::Session& session() { return *session_; }
  // Called on the strand when a socket leaves its namespace by itself.
  void forget(const std::string& nsp);

 private:
  void handle(Packet packet);
  void connect(Packet packet);
  void finish_connect(const SocketPtr& socket, std::optional<ConnectError> error);
  void refuse(const std::string& nsp, const ConnectError& error);
  void malformed();

  std::shared_ptr<engine::Session> session_;
  std::weak_ptr<Server> server_;
  Decoder decoder_;
  std::map<std::string, SocketPtr> sockets_;
  std::map<std::string, SocketPtr> connecting_;
  boost::asio::steady_timer connect_timer_;
  bool closed_ = false;
};

}  // namespace tavrel::realtime::socket
