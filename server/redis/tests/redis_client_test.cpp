/*
 * Checks address parsing, the choice of client, and both transports against a real Redis server.
 * The parameterised tests run the same commands once directly and once over HTTP through a bridge,
 * so the two clients must give equal answers. The last tests point the clients at a port that is
 * closed and at one that never answers, and expect an error rather than a hang.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include "kv_rest_bridge.hpp"
#include "redis/kv_rest_client.hpp"
#include "redis/resp_client.hpp"
#include "silent_port.hpp"
#include "test_redis_server.hpp"

namespace {

using namespace tavrel::redis;
using tavrel::testing::KvRestBridge;
using tavrel::testing::SilentPort;
using tavrel::testing::TestRedisServer;
using Clock = std::chrono::steady_clock;

// ---- Addresses --------------------------------------------------------------------------------

TEST(RedisUrl, ReadsHostPortPasswordAndDatabase) {
  // "%40" is an escaped "@", which would otherwise end the password early. The empty part before
  // the colon means a password without a user name.
  auto endpoint = parseRedisUrl("redis://:p%40ss@127.0.0.1:6380/2");
  EXPECT_EQ(endpoint.host, "127.0.0.1");
  EXPECT_EQ(endpoint.port, 6380);
  EXPECT_EQ(endpoint.username, "");
  EXPECT_EQ(endpoint.password, "p@ss");
  EXPECT_EQ(endpoint.database, 2);

  endpoint = parseRedisUrl("redis://cache.internal");
  EXPECT_EQ(endpoint.host, "cache.internal");
  EXPECT_EQ(endpoint.port, 6379);
  EXPECT_EQ(endpoint.database, 0);

  // The brackets belong to the URL syntax and aren't part of the IPv6 host. The lone final slash
  // names no database.
  endpoint = parseRedisUrl("redis://worker:pw@[::1]:7000/");
  EXPECT_EQ(endpoint.host, "::1");
  EXPECT_EQ(endpoint.username, "worker");
  EXPECT_EQ(endpoint.password, "pw");
}

TEST(RedisUrl, RefusesUnusableAddressesWithoutShowingThePassword) {
  // In order: wrong scheme, TLS, a database that is no number, a negative one, no host, and no URL
  // at all. Each text contains "hunter2", so the search below notices if a message quotes it.
  for (const char* bad : {"http://:hunter2@h:1/0", "rediss://:hunter2@h:1/0", "redis://:hunter2@h:1/abc",
                          "redis://:hunter2@h:1/-1", "redis://:hunter2@:1/0", "not a url hunter2"}) {
    // A try block instead of EXPECT_THROW, because the message has to be inspected. ADD_FAILURE
    // doesn't return, so the remaining addresses are still tried.
    try {
      parseRedisUrl(bad);
      ADD_FAILURE() << bad << " was accepted";
    } catch (const RedisError& error) {
      EXPECT_EQ(std::string(error.what()).find("hunter2"), std::string::npos) << error.what();
    }
  }
}

TEST(RedisSettingsChoice, HttpInterfaceWinsAndNothingConfiguredMeansNoClient) {
  EXPECT_EQ(makeRedisClient(RedisSettings{}), nullptr);
  EXPECT_EQ(makeRedisClient(RedisSettings{"http://127.0.0.1:1/", "", ""}), nullptr);  // token missing
  // Both stores are configured here and the HTTP client must be chosen. No server is needed at
  // port 1, since making a client sends no command.
  auto rest = makeRedisClient(RedisSettings{"http://127.0.0.1:1/", "t", "redis://127.0.0.1:1"});
  EXPECT_NE(dynamic_cast<KvRestClient*>(rest.get()), nullptr);
  auto resp = makeRedisClient(RedisSettings{"", "", "redis://127.0.0.1:1"});
  EXPECT_NE(dynamic_cast<RespClient*>(resp.get()), nullptr);
  // A scheme that can't work is refused when the client is made, not at the first command.
  EXPECT_THROW(makeRedisClient(RedisSettings{"ftp://x", "t", ""}), RedisError);
}

// ---- Both transports against a real server ------------------------------------------------------

enum class Transport { resp, kvRest };

// Gives each test a client for its transport and an empty key. In the HTTP case the bridge passes
// the commands on to the same server that the other case uses directly.
class RedisTransport : public ::testing::TestWithParam<Transport> {
 protected:
  void SetUp() override {
    const auto& url = TestRedisServer::shared().url();
    if (GetParam() == Transport::resp) {
      client = std::make_shared<RespClient>(parseRedisUrl(url), RedisTimeouts{});
    } else {
      bridge = std::make_unique<KvRestBridge>(url, "bridge-token");
      client = std::make_shared<KvRestClient>(bridge->url(), "bridge-token", RedisTimeouts{});
    }
    // The name of a parameterised test ends in its parameter, as in
    // "StoreErrorsBecomeRedisErrors/Resp", so the two transports don't share a key. DEL clears
    // what an earlier run in this process may have left.
    key = std::string("test:") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    client->command({"DEL", key});
  }

  // Declared before the client so that it is destroyed after it.
  std::unique_ptr<KvRestBridge> bridge;
  std::shared_ptr<RedisClient> client;
  std::string key;
};

TEST_P(RedisTransport, CommandsAnswerTextsIntegersNullsAndArrays) {
  // The quotes and the non-ASCII letters show that the text survives JSON escaping on the HTTP
  // way.
  EXPECT_EQ(client->command({"SET", key, "grüß dich \"1\""}), "OK");
  EXPECT_EQ(client->command({"GET", key}), "grüß dich \"1\"");
  EXPECT_EQ(client->command({"DEL", key}), 1);
  EXPECT_TRUE(client->command({"GET", key}).is_null());
  // INCR treats a missing key as 0, so the answer is 1, and the script below reads it back as the
  // text "1".
  EXPECT_EQ(client->command({"INCR", key}), 1);
  // ARGV holds texts: tonumber turns "41" into a number, and the sum comes back as the integer 42.
  // The array checks that nested values keep their types.
  EXPECT_EQ(client->eval("return {tonumber(ARGV[1]) + 1, redis.call('GET', KEYS[1])}", {key}, {"41"}),
            (boost::json::array{42, "1"}));
}

TEST_P(RedisTransport, StoreErrorsBecomeRedisErrors) {
  client->command({"SET", key, "text"});
  try {
    client->command({"INCR", key});
    FAIL() << "INCR of a text succeeded";
  } catch (const RedisError& error) {
    EXPECT_NE(std::string(error.what()).find("not an integer"), std::string::npos) << error.what();
  }
  EXPECT_EQ(client->command({"GET", key}), "text");  // the connection is still usable
}

TEST_P(RedisTransport, ConcurrentCallersShareTheClient) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([this] {
      // 4 threads with 50 increments each make 200. A lost or repeated command would change the
      // sum, and GET answers it as a text.
      for (int i = 0; i < 50; ++i) client->command({"INCR", key});
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(client->command({"GET", key}), "200");
}

TEST_P(RedisTransport, ReconnectsAfterTheServerDroppedItsConnections) {
  client->command({"SET", key, "kept"});
  auto killer = std::make_shared<RespClient>(parseRedisUrl(TestRedisServer::shared().url()), RedisTimeouts{});
  // SKIPME keeps the killer's own connection open so that it gets its answer. In the direct case
  // this cuts the client's idle connection, in the HTTP case the one between bridge and Redis; the
  // GET below has to recover from either.
  killer->command({"CLIENT", "KILL", "TYPE", "normal", "SKIPME", "yes"});
  EXPECT_EQ(client->command({"GET", key}), "kept");
}

INSTANTIATE_TEST_SUITE_P(BothWays, RedisTransport, ::testing::Values(Transport::resp, Transport::kvRest),
                         [](const auto& info) { return info.param == Transport::resp ? "Resp" : "KvRest"; });

TEST(KvRestClient, WrongTokenIsRefused) {
  KvRestBridge bridge(TestRedisServer::shared().url(), "right-token");
  KvRestClient client(bridge.url(), "wrong-token", RedisTimeouts{});
  EXPECT_THROW(client.command({"PING"}), RedisError);
}

TEST(RespClient, WrongPasswordIsRefused) {
  auto endpoint = parseRedisUrl(TestRedisServer::shared().url());
  endpoint.password = "wrong";
  RespClient client(endpoint, RedisTimeouts{});
  // The refusal comes from AUTH while connecting, before PING is sent.
  EXPECT_THROW(client.command({"PING"}), RedisError);
}

// ---- Unreachable or silent stores fail quickly --------------------------------------------------

// A port nothing listens on.
unsigned short closedPort() {
  // Port 0 lets the system pick a free port. The acceptor closes on return, so later connections
  // to that port are refused, as long as nothing else takes it in between.
  boost::asio::io_context io;
  boost::asio::ip::tcp::acceptor acceptor(io, {boost::asio::ip::make_address("127.0.0.1"), 0});
  return acceptor.local_endpoint().port();
}

RedisEndpoint loopback(unsigned short port) {
  RedisEndpoint endpoint;
  endpoint.host = "127.0.0.1";
  endpoint.port = port;
  return endpoint;
}

void expectQuickFailure(RedisClient& client) {
  const auto started = Clock::now();
  EXPECT_THROW(client.command({"PING"}), RedisError);
  // The time-out is 200 ms; the bound is loose so that a slow machine can't fail it.
  EXPECT_LT(Clock::now() - started, std::chrono::seconds(10));
}

TEST(UnreachableStore, EveryTransportFailsInsteadOfHanging) {
  // The first value limits connecting, the second a command. The silent port completes the
  // connection and runs into the second; the closed port fails while connecting.
  const RedisTimeouts shortTimeouts{std::chrono::milliseconds(200), std::chrono::milliseconds(200)};
  SilentPort silent;
  const auto closed = closedPort();

  RespClient silentResp(loopback(silent.port()), shortTimeouts);
  expectQuickFailure(silentResp);
  RespClient closedResp(loopback(closed), shortTimeouts);
  expectQuickFailure(closedResp);
  KvRestClient silentRest("http://127.0.0.1:" + std::to_string(silent.port()) + "/", "t", shortTimeouts);
  expectQuickFailure(silentRest);
  KvRestClient closedRest("http://127.0.0.1:" + std::to_string(closed) + "/", "t", shortTimeouts);
  expectQuickFailure(closedRest);
}

}  // namespace
