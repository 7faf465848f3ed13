/*
 * Routes Engine.IO requests to sessions: a request without a sid opens one, a request with a sid
 * is looked up and handed to that session on its strand. HTTP requests come in through handle and
 * WebSocket connections through upgrade, and both check the query before touching a session.
 * mutex_ guards the session map, the per-address counts and the stopping flag, while session state
 * belongs to the strands. A closing session calls back into forget, which frees its place and
 * wakes shutdown. The connection handler is read without the lock, so it has to be set before
 * requests arrive.
 */
#include "realtime/engine/server.hpp"

#include <boost/asio/post.hpp>
#include <boost/beast/http/write.hpp>
#include <stdexcept>

#include "base/random_text.hpp"
#include "core/request_checks.hpp"
#include "core/request_context.hpp"
#include "realtime/engine/replies.hpp"

namespace tavrel::realtime::engine {

namespace asio = boost::asio;
namespace beast = boost::beast;

std::string random_id() {
  return random_text(20, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_");
}

Server::Server(asio::io_context& io, Options options)
    : io_(io), options_(std::make_shared<const Options>(std::move(options))) {}

std::size_t Server::session_count() const {
  std::lock_guard lock(mutex_);
  return sessions_.size();
}

// The configured path must end in a slash, since its last character is cut off to get the bare
// form. "/socket.io?EIO=4" matches, "/socket.iox" does not.
bool Server::wants(const http::Request& request) const {
  std::string_view target = request.target();
  std::string_view path = options_->path;
  if (target.substr(0, path.size()) == path) return true;
  // "/socket.io" without the slash, with or without a query.
  auto bare = path.substr(0, path.size() - 1);
  return target == bare || target.substr(0, bare.size() + 1) == std::string(bare) + "?";
}

Server::Query Server::read_query(const http::Request& request) {
  std::string_view target = request.target();
  auto mark = target.find('?');
  Query query;
  // Without a query all three fields stay empty, which the callers answer as an unsupported
  // protocol version.
  if (mark == std::string_view::npos) return query;
  auto fields = http::parse_urlencoded(target.substr(mark + 1));
  query.eio = fields["EIO"];
  query.transport = fields["transport"];
  query.sid = fields["sid"];
  return query;
}

Respond Server::with_cors(const http::Request& request, std::function<void(http::Response)> respond) const {
  if (!options_->cors_any_origin) return respond;
  // Copied now, because the answer may be sent after the request is gone.
  std::string origin(request[http::Field::origin]);
  return [origin = std::move(origin), respond = std::move(respond)](http::Response res) {
    // Browsers reject "*" on answers to requests with credentials, so a given origin is echoed
    // instead.
    res.set(http::Field::access_control_allow_origin, origin.empty() ? "*" : origin);
    if (!origin.empty()) res.set(http::Field::access_control_allow_credentials, "true");
    respond(std::move(res));
  };
}

std::shared_ptr<Session> Server::open_session(const http::Request& request, const std::string& remote_address) {
  http::Request headers(request.base());  // the body is not needed later
  std::string sid = random_id();
  std::lock_guard lock(mutex_);
  // Checked under the same lock that shutdown takes to set the flag, so a session is either in the
  // list shutdown closes or not opened at all.
  if (stopping_) return nullptr;
  // An IPv6 client holds a whole /64: its addresses count together.
  const std::string address = http::address_key(remote_address);
  auto& count = per_address_[address];
  if (count >= options_->max_connections_per_address) return nullptr;
  ++count;
  // The server owns the session and the session owns this callback; a strong pointer here would
  // keep both alive in a cycle.
  std::weak_ptr<Server> weak = weak_from_this();
  auto session = std::make_shared<Session>(
      sid, asio::make_strand(io_.get_executor()), Handshake{std::move(headers), remote_address}, options_,
      [weak, address](const std::string& closed_sid) {
        // Passes the key counted above, not the raw address, so that forget lowers the same
        // counter.
        if (auto self = weak.lock()) self->forget(closed_sid, address);
      });
  sessions_.emplace(sid, session);
  return session;
}

std::shared_ptr<Session> Server::find(const std::string& sid) const {
  std::lock_guard lock(mutex_);
  auto it = sessions_.find(sid);
  return it == sessions_.end() ? nullptr : it->second;
}

// Runs once per session, from its close_now. remote_address is the key already reduced by
// open_session.
void Server::forget(const std::string& sid, const std::string& remote_address) {
  std::lock_guard lock(mutex_);
  sessions_.erase(sid);
  auto it = per_address_.find(remote_address);
  // Entries that reach zero are removed, or the map would grow with each address ever seen.
  if (it != per_address_.end() && --it->second == 0) per_address_.erase(it);
  if (sessions_.empty()) all_closed_.notify_all();
}

void Server::handle(http::Request request, std::string remote_address, std::function<void(http::Response)> respond) {
  // Wrapped before any check, so error answers carry the CORS headers too.
  auto reply = with_cors(request, std::move(respond));
  // A preflight is answered before the query is read, as it needs neither a protocol version nor a
  // session.
  if (request.method() == http::Verb::options && options_->cors_any_origin) {
    http::Response res{http::Status::no_content, 11};
    res.set(http::Field::access_control_allow_methods, "GET, POST");
    if (request.count(http::Field::access_control_request_headers)) {
      res.set(http::Field::access_control_allow_headers, request[http::Field::access_control_request_headers]);
    }
    return reply(std::move(res));
  }
  const Query query = read_query(request);
  if (query.eio != "4") return reply(error_reply(ErrorCode::UnsupportedProtocolVersion));
  if (query.transport != "polling" && query.transport != "websocket") {
    return reply(error_reply(ErrorCode::UnknownTransport));
  }
  if (query.sid.empty()) {
    if (request.method() != http::Verb::get) return reply(error_reply(ErrorCode::BadHandshakeMethod));
    // A WebSocket handshake has to arrive through upgrade; as a plain request it cannot be served.
    if (query.transport != "polling") return reply(error_reply(ErrorCode::BadRequest));
    auto session = open_session(request, remote_address);
    if (!session) return reply(error_reply(ErrorCode::Forbidden, 403));
    // Session::send posts to this same strand, so anything the connection handler sends is
    // delivered after this function ends and goes out in a later poll, behind the open packet.
    asio::post(session->strand(), [self = shared_from_this(), session, reply = std::move(reply)] {
      // The connection handler runs before the answer leaves, so no packet of the client can overtake it.
      if (self->on_connection_) self->on_connection_(session);
      session->start_polling();
      reply(payload_reply(encode_payload({Packet::of(PacketType::Open, session->open_data(true))})));
    });
    return;
  }
  auto session = find(query.sid);
  // A session may still close between this lookup and its turn on the strand; poll and post check
  // for that themselves.
  if (!session) return reply(error_reply(ErrorCode::UnknownSid));
  if (query.transport != "polling") return reply(error_reply(ErrorCode::BadRequest));
  if (request.method() == http::Verb::get) {
    asio::post(session->strand(), [session, reply = std::move(reply)]() mutable { session->poll(std::move(reply)); });
  } else if (request.method() == http::Verb::post) {
    asio::post(session->strand(), [session, body = std::move(request.body()), reply = std::move(reply)]() mutable {
      session->post(body, std::move(reply));
    });
  } else {
    reply(error_reply(ErrorCode::BadRequest));
  }
}

// The stream and the response are moved into shared pointers held by the completion handler,
// because async_write only refers to them and this function returns before the write is done. The
// ten-second expiry stops a client that does not read from holding the socket.
void Server::refuse_upgrade(beast::tcp_stream stream, http::Response response) {
  auto held = std::make_shared<beast::tcp_stream>(std::move(stream));
  auto res = std::make_shared<http::Response>(std::move(response));
  res->keep_alive(false);
  held->expires_after(std::chrono::seconds(10));
  beast::http::async_write(*held, *res, [held, res](beast::error_code, std::size_t) {
    beast::error_code ec;
    held->socket().shutdown(asio::ip::tcp::socket::shutdown_both, ec);
    held->close();
  });
}

void Server::upgrade(beast::tcp_stream stream, http::Request request, std::string remote_address) {
  const Query query = read_query(request);
  auto cors = [&](http::Response res) {
    if (options_->cors_any_origin) res.set(http::Field::access_control_allow_origin, "*");
    return res;
  };
  if (query.eio != "4") return refuse_upgrade(std::move(stream), cors(error_reply(ErrorCode::UnsupportedProtocolVersion)));
  // Polling is a known transport used the wrong way here, hence its own error code.
  if (query.transport != "websocket") {
    return refuse_upgrade(std::move(stream), cors(error_reply(
        query.transport == "polling" ? ErrorCode::BadRequest : ErrorCode::UnknownTransport)));
  }
  if (request.method() != http::Verb::get) {
    return refuse_upgrade(std::move(stream), cors(error_reply(ErrorCode::BadHandshakeMethod)));
  }
  if (query.sid.empty()) {
    // Has to come before accept, which takes the request away.
    auto session = open_session(request, remote_address);
    if (!session) return refuse_upgrade(std::move(stream), cors(error_reply(ErrorCode::Forbidden, 403)));
    auto ws = std::make_shared<WebSocketTransport>(std::move(stream), session->strand(), *options_);
    ws->accept(std::move(request), [self = shared_from_this(), session, ws](bool ok) {
      // The session was registered and counted before the handshake finished, so a failure must
      // close it to give the place back.
      if (!ok) return session->close("transport error");
      if (self->on_connection_) self->on_connection_(session);
      // Written to ws directly, because the session adopts the transport only in start_websocket.
      // No upgrades are offered, as the client is already on a WebSocket.
      ws->send(Packet::of(PacketType::Open, session->open_data(false)));
      session->start_websocket(ws);
    });
    return;
  }
  auto session = find(query.sid);
  if (!session) return refuse_upgrade(std::move(stream), cors(error_reply(ErrorCode::UnknownSid)));
  auto ws = std::make_shared<WebSocketTransport>(std::move(stream), session->strand(), *options_);
  // A failed handshake leaves the session alone: it carries on with long-polling.
  ws->accept(std::move(request), [session, ws](bool ok) {
    if (ok) session->probe(ws);
  });
}

// Refuses new sessions, asks the open ones to close and waits at most two seconds. The closing
// runs on the strands, so another thread has to be running io_; otherwise the wait uses its full
// time.
void Server::shutdown() {
  std::vector<std::shared_ptr<Session>> open;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    for (auto& [sid, session] : sessions_) open.push_back(session);
  }
  for (auto& session : open) session->close("server shutting down");
  // Drops these references before waiting, so the list does not keep closed sessions alive.
  open.clear();
  std::unique_lock lock(mutex_);
  // The wait releases mutex_, which forget needs to remove the sessions.
  all_closed_.wait_for(lock, std::chrono::seconds(2), [this] { return sessions_.empty(); });
}

}  // namespace tavrel::realtime::engine
