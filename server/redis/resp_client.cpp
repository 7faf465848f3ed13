/*
 * Speaks the Redis protocol over blocking hiredis connections and turns the replies into JSON
 * values. A command takes an idle connection or opens a new one, runs on it, and hands it back
 * before the reply is converted, so an error answered by the store doesn't cost the connection. A
 * connection that gave no reply isn't handed back. The mutex guards only the idle list, so callers
 * wait for the store side by side, each on a connection of its own.
 */
#include "redis/resp_client.hpp"

#include <hiredis/hiredis.h>
#include <sys/time.h>

#include <cerrno>
#include <charconv>

#include <boost/url/parse.hpp>

namespace tavrel::redis {

namespace {

// Limits what is kept, not what is open: 12 commands at once use 12 connections, of which at most
// 8 stay afterwards.
constexpr std::size_t kMaxIdleConnections = 8;

timeval toTimeval(std::chrono::milliseconds duration) {
  timeval tv{};
  tv.tv_sec = static_cast<time_t>(duration.count() / 1000);
  // tv_usec must stay below one million, so whole seconds are split off first: 1500 ms becomes 1 s
  // and 500000 µs.
  tv.tv_usec = static_cast<suseconds_t>((duration.count() % 1000) * 1000);
  return tv;
}

Reply toReply(const redisReply& reply) {
  switch (reply.type) {
    case REDIS_REPLY_STRING:
    case REDIS_REPLY_STATUS:
      // Built from pointer and length because a Redis text may contain zero bytes.
      return boost::json::string(reply.str, reply.len);
    case REDIS_REPLY_INTEGER:
      return static_cast<std::int64_t>(reply.integer);
    case REDIS_REPLY_NIL:
      return nullptr;
    case REDIS_REPLY_ARRAY: {
      boost::json::array items;
      items.reserve(reply.elements);
      for (std::size_t i = 0; i < reply.elements; ++i) items.push_back(toReply(*reply.element[i]));
      return items;
    }
    case REDIS_REPLY_ERROR:
      // The recursion passes through here too, so one error inside an array makes the whole answer
      // throw.
      throw RedisError(std::string(reply.str, reply.len));
    default:
      throw RedisError("unexpected Redis reply type");
  }
}

struct ReplyDeleter {
  void operator()(redisReply* reply) const { freeReplyObject(reply); }
};
using ReplyPtr = std::unique_ptr<redisReply, ReplyDeleter>;

// Sends the words with explicit lengths, so spaces, quotes and zero bytes arrive unchanged. The
// pointers lead into the caller's texts, which must stay alive during the call. A null result
// means that the connection failed; the context's err and errstr then tell why.
ReplyPtr run(redisContext* context, const std::vector<std::string>& arguments) {
  std::vector<const char*> words;
  std::vector<std::size_t> lengths;
  words.reserve(arguments.size());
  lengths.reserve(arguments.size());
  for (const auto& argument : arguments) {
    words.push_back(argument.data());
    lengths.push_back(argument.size());
  }
  return ReplyPtr(static_cast<redisReply*>(
      redisCommandArgv(context, static_cast<int>(words.size()), words.data(), lengths.data())));
}

// A pooled connection the server closed while idle fails this way before the command ran.
bool closedWhileIdle(const redisContext& context) {
  return context.err == REDIS_ERR_EOF ||
         (context.err == REDIS_ERR_IO && (errno == EPIPE || errno == ECONNRESET));
}

}  // namespace

RedisEndpoint parseRedisUrl(std::string_view text) {
  auto parsed = boost::urls::parse_uri(text);
  // The text may hold a password, so the message doesn't quote it.
  if (!parsed) throw RedisError("REDIS_URL is not a valid URL");
  const auto& url = *parsed;
  if (url.scheme() == "rediss") {
    throw RedisError(
        "REDIS_URL: TLS (rediss://) is not supported; use a redis:// address or the HTTP interface");
  }
  if (url.scheme() != "redis") throw RedisError("REDIS_URL must start with redis://");

  RedisEndpoint endpoint;
  endpoint.host = url.host_address();
  if (endpoint.host.empty()) throw RedisError("REDIS_URL has no host");
  if (url.has_port()) {
    // port_number() is also 0 when the port is empty or too large for 16 bits, so this catches
    // "host:" and "host:70000" as well as "host:0".
    if (url.port_number() == 0) throw RedisError("REDIS_URL has an invalid port");
    endpoint.port = url.port_number();
  }
  if (url.has_userinfo()) {
    endpoint.username = url.user();
    endpoint.password = url.password();
  }
  std::string path = url.path();
  // "/2" becomes "2"; a bare "/" or no path at all leaves the default database 0.
  if (!path.empty() && path.front() == '/') path.erase(0, 1);
  if (!path.empty()) {
    const auto [end, failed] = std::from_chars(path.data(), path.data() + path.size(), endpoint.database);
    // The number must use up the whole path: "2x" stops at the x and is refused. "-1" parses, so
    // it needs the range check.
    if (failed != std::errc() || end != path.data() + path.size() || endpoint.database < 0) {
      throw RedisError("REDIS_URL has an invalid database number");
    }
  }
  return endpoint;
}

void RespClient::ContextDeleter::operator()(redisContext* context) const {
  redisFree(context);
}

RespClient::RespClient(RedisEndpoint endpoint, RedisTimeouts timeouts)
    : endpoint_(std::move(endpoint)), timeouts_(timeouts) {}

RespClient::~RespClient() = default;

RespClient::Connection RespClient::connect() const {
  const std::string where = endpoint_.host + ":" + std::to_string(endpoint_.port);
  Connection context(
      redisConnectWithTimeout(endpoint_.host.c_str(), endpoint_.port, toTimeval(timeouts_.connect)));
  // hiredis returns null only when it can't allocate the context; other failures come back as a
  // context with err set, so both need a check.
  if (!context) throw RedisError("can't connect to Redis at " + where + ": out of memory");
  if (context->err != 0) throw RedisError("can't connect to Redis at " + where + ": " + context->errstr);
  // Set before AUTH and SELECT so that the time-out covers them too.
  if (redisSetTimeout(context.get(), toTimeval(timeouts_.command)) != REDIS_OK) {
    throw RedisError("can't set the Redis command time-out");
  }

  auto setUp = [&](const std::vector<std::string>& words, const char* what) {
    auto reply = run(context.get(), words);
    if (!reply) throw RedisError(std::string("Redis ") + what + " failed: " + context->errstr);
    if (reply->type == REDIS_REPLY_ERROR) {
      throw RedisError(std::string("Redis ") + what + " refused: " + std::string(reply->str, reply->len));
    }
  };
  // AUTH has to come first: a server that wants a password refuses SELECT until then. Without a
  // user name the one-argument form is sent.
  if (!endpoint_.password.empty()) {
    if (endpoint_.username.empty()) {
      setUp({"AUTH", endpoint_.password}, "AUTH");
    } else {
      setUp({"AUTH", endpoint_.username, endpoint_.password}, "AUTH");
    }
  }
  // A new connection starts in database 0, so only other numbers need a SELECT.
  if (endpoint_.database != 0) setUp({"SELECT", std::to_string(endpoint_.database)}, "SELECT");
  return context;
}

// Takes the connection used last and moves it out of the list, so no other thread can use the same
// context meanwhile. Null means that the caller must connect.
RespClient::Connection RespClient::takeIdle() {
  std::lock_guard lock(mutex_);
  if (idle_.empty()) return nullptr;
  auto connection = std::move(idle_.back());
  idle_.pop_back();
  return connection;
}

void RespClient::giveBack(Connection connection) {
  std::lock_guard lock(mutex_);
  if (idle_.size() < kMaxIdleConnections) idle_.push_back(std::move(connection));
}

Reply RespClient::command(const std::vector<std::string>& arguments) {
  if (arguments.empty()) throw RedisError("empty Redis command");
  auto connection = takeIdle();
  const bool reused = connection != nullptr;
  if (!connection) connection = connect();

  auto reply = run(connection.get(), arguments);
  // Only a reused connection gets a second try, and only one. A time-out doesn't match
  // closedWhileIdle, so it is reported without waiting a second time.
  if (!reply && reused && closedWhileIdle(*connection)) {
    connection = connect();
    reply = run(connection.get(), arguments);
  }
  if (!reply) throw RedisError(std::string("Redis command failed: ") + connection->errstr);

  // The reply owns its memory, so another thread may already be using the connection while this
  // one converts the reply.
  giveBack(std::move(connection));
  return toReply(*reply);
}

}  // namespace tavrel::redis
