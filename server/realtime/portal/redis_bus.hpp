#pragma once
// Carries room broadcasts between server processes over Redis publish/subscribe, so that an event sent to
// a room reaches the room's sockets on every process, and the news that sessions ended, so that every
// process closes their connections. Publishing never blocks the caller: messages are
// queued and sent by a thread of the bus.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "auth/session.hpp"
#include "realtime/socket/server.hpp"
#include "redis/resp_client.hpp"

namespace tavrel::realtime::portal {

class RedisBus : public socket::Bus {
 public:
  RedisBus(const std::string& redis_url, std::string node, std::weak_ptr<socket::Server> server);
  ~RedisBus() override;

  void start();
  void stop();
  void publish(const std::string& nsp, const std::string& room, const std::string& except_id,
               const engine::Batch& packets, const socket::Audience& audience) override;
  void publish_session_end(const auth::SessionEnd& ended);
  // Called on the bus's thread when another process announces ended sessions. Set before start().
  void on_session_end(std::function<void(const auth::SessionEnd&)> handler) { session_end_ = std::move(handler); }

 private:
  void queue(std::string message);
  void receive_session_end(const boost::json::value& ended);
  void publish_loop();
  void subscribe_loop();
  void receive(const std::string& message);

  redis::RedisEndpoint endpoint_;
  std::string node_;
  std::weak_ptr<socket::Server> server_;
  std::shared_ptr<redis::RespClient> client_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::function<void(const auth::SessionEnd&)> session_end_;
  std::deque<std::string> outbox_;
  std::size_t outbox_bytes_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<int> subscriber_fd_{-1};
  std::thread publisher_;
  std::thread subscriber_;
};

inline constexpr const char* kBusChannel = "tavrel:rt:broadcast";

}  // namespace tavrel::realtime::portal
