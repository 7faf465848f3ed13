// The server's own figures and request log: /metrics by route pattern for loopback peers or a token
// holder only, and one access-log line per request that carries no query string, cookie or token.
#include <gtest/gtest.h>

#include "support/http_client.hpp"
#include "support/server_process.hpp"

using namespace tavrel;
using tavrel::testing::HttpClient;
using tavrel::testing::ServerOptions;
using tavrel::testing::ServerProcess;

namespace {

// Given to the server through its environment and sent back as a bearer token, so both sides must
// use this one constant.
constexpr const char* kToken = "scrape-token-7f3a";

// Checks the metrics page and the access log of one server shared by the suite. Its counters and
// log keep growing from test to test, so an exact count is safe only for a request that no other
// test makes.
class Observability : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ServerOptions options;
    // Behind a "proxy": X-Forwarded-For names each test's client.
    options.env["TRUST_PROXY"] = "1";
    options.env["METRICS_TOKEN"] = kToken;
    server_ = new ServerProcess(options);
  }
  static void TearDownTestSuite() { delete server_; }

  // Opens a new connection for each scrape. Without headers no forwarded address is given, so the
  // client is the local connection itself and is let in.
  static http::Response scrape(const std::map<std::string, std::string>& headers = {}) {
    return HttpClient(server_->port()).get("/metrics", headers);
  }

  static ServerProcess* server_;
};

ServerProcess* Observability::server_ = nullptr;

}  // namespace

TEST_F(Observability, MetricsCountRequestsByRoutePatternNeverByRawPath) {
  HttpClient client(server_->port());
  ASSERT_EQ(client.get("/api/health").result_int(), 200);
  ASSERT_EQ(client.get("/api/health").result_int(), 200);
  // Any refusal will do here; the actual status is kept because it becomes a label in the line
  // expected below.
  const unsigned refused = client.request(http::Verb::delete_, "/api/notifications/raw-id-4711").result_int();
  ASSERT_GE(refused, 400u);

  const auto res = scrape();
  ASSERT_EQ(res.result_int(), 200);
  EXPECT_TRUE(res[http::Field::content_type].starts_with("text/plain; version=0.0.4"));
  const std::string& text = res.body();
  // The pattern stops before the number, so further health requests to the shared server don't
  // matter.
  EXPECT_NE(text.find(R"(tavrel_http_requests_total{route="/api/health",method="GET",status="200"} )"),
            std::string::npos);
  // With a refusal of 401, for instance, the text sought ends in status="401"} 1 and a line break.
  // The break keeps a count such as 10 from matching.
  EXPECT_NE(text.find(R"(tavrel_http_requests_total{route="/api/notifications/{id}",method="DELETE",status=")" +
                      std::to_string(refused) + "\"} 1\n"),
            std::string::npos);
  EXPECT_EQ(text.find("raw-id-4711"), std::string::npos);
  // In this text format buckets are cumulative, so the +Inf bucket counts every timed request of
  // the route.
  EXPECT_NE(text.find(R"(tavrel_http_request_duration_seconds_bucket{route="/api/health",le="+Inf"} )"),
            std::string::npos);
  // The process figures are there from the start, zero or not.
  for (const char* family : {"tavrel_http_connections ", "tavrel_realtime_sessions ", "tavrel_worker_queue_depth ",
                             "tavrel_store_connections_in_use ", "tavrel_store_connections ",
                             "tavrel_redis_failures_total{use=\"rate_limit\"} ",
                             "tavrel_ai_calls_total{outcome=\"answered\"} "}) {
    // The line break in front ties the name to the start of a line, and the space ending each name
    // stops tavrel_store_connections from matching tavrel_store_connections_in_use.
    EXPECT_NE(text.find(std::string("\n") + family), std::string::npos) << family;
  }
  // This very connection is open while the figures are taken.
  EXPECT_EQ(text.find("\ntavrel_http_connections 0\n"), std::string::npos);
}

TEST_F(Observability, MetricsAreForLoopbackPeersOrTheTokenOnly) {
  // Each case pairs request headers with the expected status. The token counts only as a bearer
  // header, so the same text sent as a cookie is refused.
  struct Case {
    const char* what;
    std::map<std::string, std::string> headers;
    unsigned status;
  } cases[] = {
      {"loopback client", {{"X-Forwarded-For", "127.0.0.1"}}, 200},
      {"remote client", {{"X-Forwarded-For", "203.0.113.9"}}, 403},
      {"remote client with a wrong token", {{"X-Forwarded-For", "203.0.113.9"}, {"Authorization", "Bearer nope"}}, 403},
      {"remote client with the token as a cookie", {{"X-Forwarded-For", "203.0.113.9"}, {"Cookie", kToken}}, 403},
      {"remote client with the token",
       {{"X-Forwarded-For", "203.0.113.9"}, {"Authorization", std::string("Bearer ") + kToken}},
       200},
      {"IPv4 address mapped into IPv6 loopback", {{"X-Forwarded-For", "::ffff:127.0.0.1"}}, 200},
  };
  for (const auto& c : cases) {
    // Every scrape really comes from this machine; the forwarded address is what makes a client
    // remote, which works because the server was started with TRUST_PROXY.
    const auto res = scrape(c.headers);
    EXPECT_EQ(res.result_int(), c.status) << c.what;
    // A refusal must not carry any figures in its body either.
    if (c.status == 403) {
      EXPECT_EQ(res.body().find("tavrel_"), std::string::npos) << c.what;
    }
  }
}

TEST_F(Observability, EveryRequestLeavesOneAccessLineWithoutQueryCookieOrToken) {
  HttpClient client(server_->port());
  client.get("/parent/observer?token=obs-secret-1");
  // Puts one marker in the query and another in the session cookie, so each can be looked for
  // separately in the log.
  client.request(http::Verb::post, "/api/auth/callback/credentials?callbackUrl=q-secret-2", "",
                 {{"Cookie", "tavrel.session-token=cookie-secret-3"}});
  client.get("/api/health?probe=q-secret-4");

  const std::string log = server_->read_log("logs/combined.log");
  for (const char* secret : {"obs-secret-1", "q-secret-2", "cookie-secret-3", "q-secret-4"}) {
    EXPECT_EQ(log.find(secret), std::string::npos) << secret;
  }
  std::size_t observer_lines = 0;
  // Moving on by one after each match finds the next occurrence instead of the same one again.
  for (std::size_t at = 0; (at = log.find("\"path\":\"/parent/observer\"", at)) != std::string::npos; ++at) {
    ++observer_lines;
    // If the match is on the first line, rfind returns npos, and adding one wraps to 0, the start
    // of the log.
    const auto start = log.rfind('\n', at) + 1;
    const std::string line = log.substr(start, log.find('\n', at) - start);
    for (const char* field : {"\"method\":\"GET\"", "\"route\":\"static\"", "\"status\":", "\"durationMs\":",
                              "\"bytes\":"}) {
      EXPECT_NE(line.find(field), std::string::npos) << field << " in " << line;
    }
  }
  // The page was requested once, so a second line would mean a request is logged twice.
  EXPECT_EQ(observer_lines, 1u);
  // The route is logged without the callbackUrl query that the request carried.
  EXPECT_NE(log.find("\"route\":\"/api/auth/callback/credentials\""), std::string::npos);
}
