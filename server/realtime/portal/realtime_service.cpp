/*
 * Builds the real-time stack on top of the HTTP server and runs its lifecycle. A new connection
 * passes the sign-in check on a worker thread, which attaches a Member to the socket; the
 * connection handler then registers the portal's events, which rely on that Member. With a Redis
 * URL, a bus, shared online state and a sweeper thread are added; without one those pointers stay
 * null and canvas presence is kept in this process alone. The constructor wires the parts, start
 * opens the endpoint and launches the sweeper, and stop, which the destructor also calls, ends
 * them.
 */
#include "realtime/portal/realtime_service.hpp"

#include <charconv>
#include <stdexcept>

#include "domain/online_users.hpp"
#include "domain/study_rooms.hpp"
#include "auth/session.hpp"
#include "model/store.hpp"
#include "realtime/engine/server.hpp"
#include "realtime/portal/canvas_presence.hpp"
#include "realtime/portal/member.hpp"
#include "realtime/portal/redis_bus.hpp"
#include "realtime/socket/server.hpp"
#include "redis/resp_client.hpp"

namespace tavrel::realtime {

namespace json = boost::json;
namespace asio = boost::asio;
using portal::Member;

namespace {

std::size_t number_setting(const char* name, std::size_t fallback, std::size_t minimum) {
  const std::string text = env_or(name, "");
  if (text.empty()) return fallback;
  std::size_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be digits: "30s" stops before the "s", "-5" does not parse, and a number
  // too large for size_t sets ec. All of these throw instead of falling back to the default.
  if (ec != std::errc{} || end != text.data() + text.size() || value < minimum) {
    throw std::invalid_argument(std::string(name) + " must be a whole number of at least " + std::to_string(minimum));
  }
  return value;
}


// Closes this process's connections opened with the ended session(s).
void close_connections_of(socket::Server& server, const auth::SessionEnd& ended) {
  auto nsp = server.find("/");
  if (!nsp) return;
  for (const auto& socket : nsp->sockets_in("")) {
    // A cheap filter by user; the exact session is compared later, on the socket's strand, where
    // its Member may be read.
    if (socket->user() != ended.user_id) continue;
    socket->run([socket, ended] {
      auto* member = std::any_cast<std::shared_ptr<Member>>(&socket->data());
      if (member && *member && ended.covers((*member)->user_id, (*member)->session_id)) socket->disconnect();
    });
  }
}

}  // namespace

RealtimeSettings RealtimeSettings::from_env(const Config& config) {
  RealtimeSettings s;
  s.ping_interval = std::chrono::milliseconds(number_setting("REALTIME_PING_INTERVAL", 25000, 50));
  s.ping_timeout = std::chrono::milliseconds(number_setting("REALTIME_PING_TIMEOUT", 20000, 50));
  s.connect_timeout = std::chrono::milliseconds(number_setting("REALTIME_CONNECT_TIMEOUT", 45000, 50));
  s.max_payload = number_setting("REALTIME_MAX_PAYLOAD", 1000000, 1024);
  s.max_connections_per_address = number_setting("REALTIME_MAX_CONNECTIONS_PER_ADDRESS", 256, 1);
  s.event_rate = number_setting("REALTIME_EVENT_RATE", 30, 1);
  s.event_burst = number_setting("REALTIME_EVENT_BURST", 120, 1);
  s.redis_url = config.redis_url;
  return s;
}

// The first four members are filled by position in the constructor, so their order matters.
// `portal` holds a reference to `*canvases` and is declared after it, so it is destroyed first.
struct RealtimeService::State {
  http::HttpServer& http;
  model::Store& store;
  auth::SessionService& sessions;
  RealtimeSettings settings;
  // Drawn anew on each run, so after a restart the previous run counts as a different process
  // whose presence can be cleared.
  std::string node = engine::random_id();
  std::shared_ptr<redis::RedisClient> redis;
  std::shared_ptr<engine::Server> engine;
  std::shared_ptr<socket::Server> io;
  std::shared_ptr<portal::RedisBus> bus;
  std::unique_ptr<portal::CanvasPresence> canvases;
  std::unique_ptr<portal::Portal> portal;
  std::thread sweeper;
  std::mutex mutex;
  std::condition_variable wake;
  bool stopping = false;
  bool started = false;
};

RealtimeService::RealtimeService(http::HttpServer& http, model::Store& store, auth::SessionService& sessions,
                                 RealtimeSettings settings)
    : state_(new State{http, store, sessions, std::move(settings)}) {
  auto& s = *state_;
  engine::Options options;
  options.ping_interval = s.settings.ping_interval;
  options.ping_timeout = s.settings.ping_timeout;
  options.max_payload = s.settings.max_payload;
  options.max_connections_per_address = s.settings.max_connections_per_address;
  s.engine = std::make_shared<engine::Server>(http.io(), options);
  socket::ServerOptions io_options;
  io_options.connect_timeout = s.settings.connect_timeout;
  io_options.event_rate = static_cast<double>(s.settings.event_rate);
  io_options.event_burst = static_cast<double>(s.settings.event_burst);
  s.io = std::make_shared<socket::Server>(s.engine, io_options);
  s.io->attach();
  // Without a URL, `redis` and `bus` stay null, and later code tests them to choose between one
  // process and several.
  if (!s.settings.redis_url.empty()) {
    s.redis = std::make_shared<redis::RespClient>(redis::parseRedisUrl(s.settings.redis_url), redis::RedisTimeouts{});
    s.bus = std::make_shared<portal::RedisBus>(s.settings.redis_url, s.node, s.io);
    s.io->set_bus(s.bus);
    domain::OnlineUsers::of_process().share(s.redis, s.node, asio::make_strand(http.workers()));
  }
  // Connections opened with a session close when it ends (sign-out, sign-out everywhere, a new
  // password), here and, through the bus, on the other processes.
  auto close_here = [io = std::weak_ptr<socket::Server>(s.io)](const auth::SessionEnd& ended) {
    // The weak pointer lets this callback outlive the socket server; after that, an ended session
    // closes nothing here.
    if (auto server = io.lock()) close_connections_of(*server, ended);
  };
  // Sessions ended on other processes arrive here. This handler only closes connections and does
  // not publish again, so a message cannot circle between processes.
  if (s.bus) s.bus->on_session_end(close_here);
  s.sessions.on_sessions_ended([close_here, bus = std::weak_ptr<portal::RedisBus>(s.bus)](const auth::SessionEnd& ended) {
    close_here(ended);
    if (auto shared = bus.lock()) shared->publish_session_end(ended);
  });
  s.canvases = std::make_unique<portal::CanvasPresence>(s.node, s.redis);
  auto& nsp = s.io->of("/");
  // Portal keeps references, so the namespace and `canvases` must exist before this line.
  s.portal.reset(new portal::Portal{store, http.workers(), nsp, *s.canvases, s.node});

  // Every connection signs in with the session cookie; a claimed userId must be the session's.
  nsp.use([&s](const socket::SocketPtr& socket, std::function<void(std::optional<socket::ConnectError>)> next) {
    // The check reads the store and may block, so it runs on the worker pool. `next` gets an error
    // to refuse the connection or nullopt to admit it.
    asio::post(s.http.workers(), [&s, socket, next = std::move(next)] {
      try {
        http::RequestContext ctx(socket->handshake().request, socket->handshake().remote_address, false);
        auto session = s.sessions.auth(ctx);
        if (!session) return next(socket::ConnectError{"Unauthorized", nullptr});
        // A missing or null userId is accepted, since the session alone decides who the user is. A
        // value that is not a string is refused like a wrong id.
        if (const auto* claimed = socket->auth().if_contains("userId"); claimed && !claimed->is_null()) {
          if (!claimed->is_string() || claimed->as_string() != session->user.id) {
            return next(socket::ConnectError{"Forbidden", json::object{{"reason", "userId is not the signed-in user"}}});
          }
        }
        auto member = std::make_shared<Member>();
        member->user_id = session->user.id;
        member->session_id = session->id;
        member->name = session->user.name.value_or("");
        member->role = session->user.role;
        // Read once per connection: a group the user joins later gets its room only when the
        // client reconnects.
        member->groups = portal::groups_of(s.store, member->user_id);
        socket->set_user(member->user_id);
        socket->data() = member;  // the socket is not shared with any other thread yet
        next(std::nullopt);
      } catch (const std::exception& e) {
        logger().warn("Real-time sign-in check failed", {{"error", e.what()}});
        next(socket::ConnectError{"Server error", nullptr});
      }
    });
  });
  nsp.on_connection([&s](const socket::SocketPtr& socket) {
    {
      // Copied so the disconnect handler can balance this arrival without reading the Member.
      const auto user_id = portal::member_of(socket).user_id;
      domain::OnlineUsers::of_process().arrived(user_id);
      socket->on_disconnect([user_id](const std::string&) { domain::OnlineUsers::of_process().left(user_id); });
    }
    portal::register_group_presence(*s.portal, socket);
    portal::register_canvas_events(*s.portal, socket);
    portal::register_peer_review_events(*s.portal, socket);
    portal::register_study_room_events(*s.portal, socket);
    portal::register_list_watch(socket);
  });
}

RealtimeService::~RealtimeService() { stop(); }

void RealtimeService::start() {
  auto& s = *state_;
  s.http.set_async_endpoint(s.engine);
  s.started = true;
  // A store failure here is logged only, so stale presence does not keep the server from starting.
  try {
    domain::study_rooms::StudyRooms rooms(s.store);
    // Seats taken over HTTP whose holders have not been seen for a while, from this run or an earlier one.
    rooms.release_unseen(model::now());
    // One process alone: presence left over from an earlier run is stale.
    if (!s.redis) rooms.leave_nodes(rooms.nodes_other_than(s.node));
  } catch (const std::exception& e) {
    logger().warn("Clearing stale study-room presence failed", {{"error", e.what()}});
  }
  // With Redis, seats left by earlier runs are handled by the first sweep instead, which can check
  // whether their process is still alive.
  if (!s.redis) return;
  s.bus->start();
  s.sweeper = std::thread([this] { sweep_loop(); });
}

// With Redis: keeps this process's liveness key fresh and takes the users of processes whose key expired
// (they died) out of the lists. The key lives for one heartbeat time-out.
void RealtimeService::sweep_loop() {
  auto& s = *state_;
  const auto lifetime = s.settings.ping_interval + s.settings.ping_timeout;
  // With the defaults the key lives 25000 + 20000 = 45000 ms and is renewed about every 11250 ms,
  // so a single late pass does not make this process look dead. The 50 ms floor applies to very
  // short settings: 50 + 50 gives a period of 50, not 25.
  const auto period = std::max(std::chrono::milliseconds(50), lifetime / 4);
  bool first = true;
  while (true) {
    try {
      // Set before the SADD below; in the other order another process could find this one listed
      // without a key and declare it dead.
      s.redis->command({"SET", domain::process_alive_key(s.node), "1", "PX", std::to_string(lifetime.count())});
      s.redis->command({"SADD", domain::kProcessesKey, s.node});
      std::vector<std::string> dead;
      auto nodes = s.redis->command({"SMEMBERS", domain::kProcessesKey});
      std::vector<std::string> candidates;
      if (nodes.is_array()) {
        for (const auto& n : nodes.as_array()) {
          if (n.is_string() && n.as_string() != s.node) candidates.emplace_back(n.as_string());
        }
      }
      if (first) {
        // Processes that held study-room seats before Redis knew them (an earlier run).
        for (auto& n : domain::study_rooms::StudyRooms(s.store).nodes_other_than(s.node)) candidates.push_back(n);
      }
      for (const auto& n : candidates) {
        // Any reply other than 0 leaves the process alone.
        if (s.redis->command({"EXISTS", domain::process_alive_key(n)}) != json::value(0)) continue;
        // Only the process whose SREM wins announces the departure.
        auto removed = s.redis->command({"SREM", domain::kProcessesKey, n});
        // On the first pass the SREM result does not matter: a process known only from stored
        // study-room seats is not in the set, so SREM answers 0 although its seats still need
        // clearing.
        if (removed == json::value(1) || first) dead.push_back(n);
      }
      if (!dead.empty()) {
        portal::announce_departures(*s.portal, dead);
        domain::OnlineUsers::forget_processes(*s.redis, dead);
      }
      domain::OnlineUsers::of_process().refresh_shared();
      // Reached only when the pass did not throw, so a failed first pass is repeated in full,
      // stored seats included.
      first = false;
    } catch (const std::exception& e) {
      logger().warn("Real-time presence sweep failed", {{"error", e.what()}});
    }
    // The mutex is held only for the wait, not during the Redis work above. The predicate also
    // catches a stop requested before the wait began, so the loop does not sleep through it.
    std::unique_lock lock(s.mutex);
    if (s.wake.wait_for(lock, period, [&s] { return s.stopping; })) return;
  }
}

std::size_t RealtimeService::session_count() const {
  return state_->engine->session_count();
}

void RealtimeService::stop() {
  auto& s = *state_;
  {
    std::lock_guard lock(s.mutex);
    // Makes a second call harmless, as when the destructor follows an explicit stop.
    if (s.stopping) return;
    s.stopping = true;
  }
  s.wake.notify_all();
  // Joined before the key is deleted below, or a pass still running could set it again.
  if (s.sweeper.joinable()) s.sweeper.join();
  if (s.bus) s.bus->stop();
  // The worker pool the shared online state writes on ends with this server.
  if (s.redis) domain::OnlineUsers::of_process().share(nullptr, "", {});
  if (s.redis && s.started) {
    try {
      // Other processes then see this one as gone at once, not after the key's remaining lifetime
      // of up to 45 seconds with the defaults.
      s.redis->command({"DEL", domain::process_alive_key(s.node)});
      domain::OnlineUsers::forget_processes(*s.redis, {s.node});
    } catch (const std::exception&) {
      // Redis gone: the key expires by itself.
    }
  }
}

}  // namespace tavrel::realtime
