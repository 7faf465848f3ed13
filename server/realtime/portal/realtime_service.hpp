#pragma once
// The portal's real-time channel inside tavrel-server: the Engine.IO endpoint at /socket.io/, sign-in by
// the session cookie, the portal's events, and (with REDIS_URL) the bus and presence shared with other
// server processes.
//
// Settings (milliseconds unless said): REALTIME_PING_INTERVAL (25000), REALTIME_PING_TIMEOUT (20000),
// REALTIME_CONNECT_TIMEOUT (45000), REALTIME_MAX_PAYLOAD (bytes, 1000000),
// REALTIME_MAX_CONNECTIONS_PER_ADDRESS (256), REALTIME_EVENT_RATE (events one connection may send per
// second after a burst of REALTIME_EVENT_BURST; 30 and 120).
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "core/config.hpp"
#include "core/http_server.hpp"

namespace tavrel::model {
class Store;
}
namespace tavrel::auth {
class SessionService;
}

namespace tavrel::realtime {

struct RealtimeSettings {
  std::chrono::milliseconds ping_interval{25000};
  std::chrono::milliseconds ping_timeout{20000};
  std::chrono::milliseconds connect_timeout{45000};
  std::size_t max_payload = 1000000;
  std::size_t max_connections_per_address = 256;
  std::size_t event_rate = 30;
  std::size_t event_burst = 120;
  std::string redis_url;
  // Reads the REALTIME_* settings; throws std::invalid_argument on a malformed value.
  static RealtimeSettings from_env(const Config& config);
};

class RealtimeService {
 public:
  RealtimeService(http::HttpServer& http, model::Store& store, auth::SessionService& sessions,
                  RealtimeSettings settings);
  ~RealtimeService();

  // Hands /socket.io/ requests of the HTTP server to the channel and starts the shared presence.
  void start();
  // Stops the presence threads (the HTTP server closes the connections).
  void stop();
  // Open real-time sessions (WebSocket and long-polling).
  std::size_t session_count() const;

 private:
  struct State;
  void sweep_loop();
  std::unique_ptr<State> state_;
};

}  // namespace tavrel::realtime
