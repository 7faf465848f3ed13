// The request chain over HTTP: rate limits kept in a real Redis, the administrator guard, security headers.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "kv_rest_bridge.hpp"
#include "support/http_client.hpp"
#include "support/server_process.hpp"
#include "test_redis_server.hpp"

using namespace tavrel;
using tavrel::testing::HttpClient;
using tavrel::testing::ServerOptions;
using tavrel::testing::ServerProcess;

namespace {

// Counting tests must not straddle a window boundary: wait for a fresh minute when one is near.
void avoid_window_edge() {
  // How far the wall clock is into the current minute, from 0 to 59999 ms.
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::system_clock::now().time_since_epoch())
                .count() %
            60000;
  // At 58000 ms this sleeps 2050 ms and lands just inside the next minute. At 50000 ms or less it
  // returns at once, which leaves the caller at least ten seconds to finish its counting.
  if (ms > 50000) std::this_thread::sleep_for(std::chrono::milliseconds(60000 - ms + 50));
}

// Builds a client key that earlier tests and earlier runs have not used, because counts outlive a
// test in the shared Redis. The process id separates runs, the counter separates calls and the
// clock covers a reused process id. The counter is a plain static, so call this from one thread.
std::string unique_client(const char* name) {
  static int counter = 0;
  return std::string(name) + "-" + std::to_string(::getpid()) + "-" + std::to_string(++counter) + "-" +
         std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
}

// One bridge and one server serve the whole suite, so counts made by one test are still there in
// the next. Tests stay independent only by taking fresh keys from unique_client.
class RequestChain : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The bridge has to exist before the server, since its address and token go into the server's
    // environment.
    bridge_ =
        new tavrel::testing::KvRestBridge(tavrel::testing::TestRedisServer::shared().url(), "bridge-token");
    ServerOptions options;
    options.env["KV_REST_API_URL"] = bridge_->url();
    options.env["KV_REST_API_TOKEN"] = "bridge-token";
    // The tests stand behind a "proxy": the right-most X-Forwarded-For entry is each client's address.
    options.env["TRUST_PROXY"] = "1";
    options.admin_switch = true;
    server_ = new ServerProcess(options);
    // AdministratorGuard signs in with these same addresses and passwords, so change them
    // together.
    server_->create_user("teacher@example.com", "secret-pass", "TEACHER", "Tea");
    server_->create_user("admin@example.com", "secret-pass", "ADMIN", "Adi");
  }
  static void TearDownTestSuite() {
    // The server goes first because it is configured to keep its counts through the bridge.
    delete server_;
    delete bridge_;
  }

  // Sends one GET as the given client. Each call makes a new HttpClient, so no session carries
  // over and the header alone tells callers apart.
  static http::Response from(const std::string& client_key, const std::string& target) {
    HttpClient client(server_->port());
    return client.get(target, {{"X-Forwarded-For", client_key}});
  }

  static tavrel::testing::KvRestBridge* bridge_;
  static ServerProcess* server_;
};

tavrel::testing::KvRestBridge* RequestChain::bridge_ = nullptr;
ServerProcess* RequestChain::server_ = nullptr;

}  // namespace

TEST_F(RequestChain, HundredAndFirstPageRequestIsRefused) {
  avoid_window_edge();
  const auto key = unique_client("pages");
  // The allowance is 100 a minute: requests 1 to 100 pass and the next is refused. ASSERT stops at
  // the first early refusal and prints its number.
  for (int i = 1; i <= 100; ++i) ASSERT_EQ(from(key, "/dashboard/student").result_int(), 200u) << i;
  auto refused = from(key, "/dashboard/student");
  ASSERT_EQ(refused.result_int(), 429u);
  auto body = HttpClient::json(refused);
  EXPECT_EQ(body.at("error"), "Rate limit exceeded");
  EXPECT_TRUE(body.at("retryAfter").is_number());
  EXPECT_EQ(refused["X-RateLimit-Limit"], "100");
  EXPECT_EQ(refused["X-RateLimit-Remaining"], "0");
  EXPECT_FALSE(refused["X-RateLimit-Reset"].empty());
  // The header holds whole seconds until the client may retry, so with a one-minute window it must
  // lie between 1 and 60.
  int retry_after = std::stoi(std::string(refused["Retry-After"]));
  EXPECT_GE(retry_after, 1);
  EXPECT_LE(retry_after, 60);
  // Another client is not affected.
  EXPECT_EQ(from(unique_client("other"), "/dashboard/student").result_int(), 200u);
}

TEST_F(RequestChain, ApiRequestsAreCountedOnce) {
  avoid_window_edge();
  const auto key = unique_client("api");
  // If the chain counted an API request twice, the refusal would come at request 51 and this loop
  // would stop there.
  for (int i = 1; i <= 100; ++i) ASSERT_EQ(from(key, "/api/health").result_int(), 200u) << i;
  EXPECT_EQ(from(key, "/api/health").result_int(), 429u);
  // A refusal must also leave a line in the server's combined log, not just an answer to the
  // client.
  EXPECT_NE(server_->read_log("logs/combined.log").find("SECURITY: Rate limit exceeded"), std::string::npos);
}

TEST_F(RequestChain, StrictLimitKeepsItsOwnBuckets) {
  avoid_window_edge();
  const auto key = unique_client("strict");
  // These ten would exhaust the strict allowance of ten if pages and strict paths shared a count,
  // and the next loop would then fail on its first request.
  for (int i = 0; i < 10; ++i) ASSERT_EQ(from(key, "/dashboard/student").result_int(), 200u);
  // Page requests do not use up the strict allowance.
  for (int i = 1; i <= 10; ++i) ASSERT_NE(from(key, "/api/users/me").result_int(), 429u) << i;
  auto refused = from(key, "/api/users/me");
  EXPECT_EQ(refused.result_int(), 429u);
  EXPECT_EQ(refused["X-RateLimit-Limit"], "10");
  // The administrator path draws on the same strict allowance as /api/users/me, so its very first
  // request is already refused.
  EXPECT_EQ(from(key, "/api/admin/users").result_int(), 429u);
  // The page count stands at only eleven of 100 here, so a strict refusal must not block pages.
  EXPECT_EQ(from(key, "/dashboard/student").result_int(), 200u);
}

TEST_F(RequestChain, OnlyTheAddressTheProxyAppendedIsTheClientKey) {
  avoid_window_edge();
  const auto client = unique_client("10.1.1.1");
  const std::string path = "/api/students/fake-tests/generate";
  // Whatever the client wrote in front of the proxy's entry, it is counted as itself.
  for (int i = 0; i < 10; ++i) from("198.51.100." + std::to_string(i) + ", " + client, path);
  // Ten requests with ten different left-hand entries came before. Were the left entry the key,
  // each would have its own count and this eleventh request would pass.
  EXPECT_EQ(from("203.0.113.77, " + client, path).result_int(), 429u);
  // The bare key falls into the same count as the entries with something written in front of it.
  EXPECT_EQ(from(client, path).result_int(), 429u);
  // A client is not stopped by what another wrote about it.
  EXPECT_NE(from(client + ", " + unique_client("10.2.2.2"), path).result_int(), 429u);
}

TEST_F(RequestChain, SecurityHeadersByPath) {
  struct Case {
    const char* path;
    bool headers;
  } cases[] = {{"/api/health", true},         {"/api/auth/session", false}, {"/dashboard/student", true},
               // Every HTML document carries the same policy, wherever the app was first loaded.
               {"/video/meeting/abc", true},  {"/landing", true},           {"/parent-portal", true},
               {"/dashboard/logo.png", false}};
  // A new key for each path keeps the rate limits out of this test.
  for (auto& c : cases) {
    auto res = from(unique_client("headers"), c.path);
    for (const char* name :
         {"X-Frame-Options", "X-Content-Type-Options", "X-XSS-Protection", "Referrer-Policy",
          "Permissions-Policy", "Content-Security-Policy", "Strict-Transport-Security"}) {
      // Compares presence with the expected flag, so a path must carry the full set of seven
      // headers or none of them; a partial set fails.
      EXPECT_EQ(res.find(name) != res.end(), c.headers) << c.path << " " << name;
    }
  }
}

TEST_F(RequestChain, EverySpellingOfAPathMeetsTheSameChain) {
  avoid_window_edge();
  const auto key = unique_client("spelling");
  // Ten spellings of one strictly limited path use up one allowance, each answered with the headers.
  const char* spellings[] = {"//api/users/me",       "/api//users/me",  "/api/users//me",   "/api/./users/me",
                             "/api/x/../users/me",   "/%61pi/users/me", "/api/%75sers/me", "///api/users/me",
                             "/api/users/./me",      "/api/users/me"};
  for (const char* path : spellings) {
    auto res = from(key, path);
    // 401 shows that the spelling reached the real endpoint, which wants a session. A 404 would
    // mean that it was not resolved to /api/users/me.
    EXPECT_EQ(res.result_int(), 401u) << path;
    EXPECT_EQ(res["X-Frame-Options"], "DENY") << path;
    EXPECT_FALSE(res["Content-Security-Policy"].empty()) << path;
  }
  // The eleventh request uses a spelling not tried before and is still refused, so the count
  // belongs to the resolved path and not to the text sent.
  EXPECT_EQ(from(key, "//api//users//me").result_int(), 429u);
  EXPECT_EQ(from(key, "/api/users/me").result_int(), 429u);
  // A spelling that climbs above the root, or a broken escape in the path, names nothing.
  for (const char* path : {"/../api/users/me", "/api/../../users/me", "/api/%2e%2e/%2E%2E/x", "/api/%G0"}) {
    // Escaped dots count as dots, so the third path climbs two levels from a depth of one. In the
    // last, G is not a hex digit.
    EXPECT_EQ(from(unique_client("bad-spelling"), path).result_int(), 400u) << path;
  }
}

TEST_F(RequestChain, AdministratorGuard) {
  auto location = [](const http::Response& r) { return std::string(r[http::Field::location]); };
  // Redirects are compared as absolute addresses, which include the port this server runs on.
  const std::string origin = "http://127.0.0.1:" + std::to_string(server_->port());
  HttpClient anonymous(server_->port());
  auto res = anonymous.get("/admin/users");
  EXPECT_EQ(res.result_int(), 307u);
  EXPECT_EQ(location(res), origin + "/login");

  HttpClient teacher(server_->port());
  ASSERT_TRUE(teacher.sign_in("teacher@example.com", "secret-pass"));
  EXPECT_EQ(location(teacher.get("/admin/users")), origin + "/dashboard");

  HttpClient admin(server_->port());
  ASSERT_TRUE(admin.sign_in("admin@example.com", "secret-pass"));
  EXPECT_EQ(admin.get("/admin/users").result_int(), 200u);

  // Without the switch file an administrator still gets the page, and the status endpoint tells it
  // that administration is off; others are still sent away.
  std::filesystem::remove(server_->workdir() / ".admin" / ".enabled");
  EXPECT_EQ(admin.get("/admin/users").result_int(), 200u);
  EXPECT_EQ(HttpClient::json(admin.get("/api/admin/status")).at("enabled"), false);
  EXPECT_EQ(location(teacher.get("/admin")), origin + "/dashboard");
  // The file's presence is the switch, so empty content will do. The temporary stream closes at
  // the end of this statement, before the next request asks for the status.
  std::ofstream(server_->workdir() / ".admin" / ".enabled") << "";
  EXPECT_EQ(HttpClient::json(admin.get("/api/admin/status")).at("enabled"), true);
}

// Runs its own server that is given the Redis address directly, without the bridge or TRUST_PROXY,
// and names the client through X-Real-IP. The eleventh request must be refused just as it is over
// the bridge.
TEST(RequestChainRedisProtocol, StrictLimitOverRedisUrl) {
  avoid_window_edge();
  ServerOptions options;
  options.env["REDIS_URL"] = tavrel::testing::TestRedisServer::shared().url();
  ServerProcess server(options);
  const auto key = unique_client("resp");
  HttpClient client(server.port());
  for (int i = 0; i < 10; ++i) client.get("/api/users/me", {{"X-Real-IP", key}});
  EXPECT_EQ(client.get("/api/users/me", {{"X-Real-IP", key}}).result_int(), 429u);
}

TEST(RequestChainFailOpen, UnreachableStoreLetsRequestsThrough) {
  ServerOptions options;
  // Port 1 on the local machine stands for a store that refuses connections.
  options.env["REDIS_URL"] = "redis://127.0.0.1:1/0";
  ServerProcess server(options);
  HttpClient client(server.port());
  // Fifteen requests exceed the strict allowance of ten, so with a working store the eleventh
  // would be answered 429.
  for (int i = 0; i < 15; ++i) EXPECT_NE(client.get("/api/users/me").result_int(), 429u);
}
