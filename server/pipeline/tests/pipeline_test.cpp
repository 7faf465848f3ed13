/*
 * Tests the request chain from the outside: which paths it handles, the security header values,
 * the admin guard and the rate-limit step. The admin test drives a real session service over a
 * fake user directory and a switch file in a temporary folder. The rate-limit test builds the
 * check from a Config and sends requests to a running test Redis, so it depends on the real clock
 * and on buckets stored there.
 */
#include "pipeline/pipeline.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/config.hpp"
#include "core/responses.hpp"
#include "pipeline/rate_limit_check.hpp"
#include "test_redis_server.hpp"

using namespace tavrel;

// The pair "/api/health" and "/apix" fixes the matching rule: a prefix counts only when the path
// ends there or goes on with a slash.
TEST(Pipeline, PathFilter) {
  struct Case {
    const char* path;
    bool in;
  } cases[] = {
      {"/api", true},    {"/api/health", true},       {"/dashboard", true},      {"/dashboard/student", true},
      {"/admin", true},  {"/admin/users", true},      {"/apix", false},          {"/landing", false},
      {"/login", false}, {"/video/meeting/x", false}, {"/parent-portal", false}, {"/", false}};
  for (auto& c : cases) EXPECT_EQ(pipeline::in_filter(c.path), c.in) << c.path;
}

TEST(Pipeline, SecurityHeaderValues) {
  EXPECT_EQ(pipeline::content_security_policy("meet.example.org"),
            "default-src 'self'; script-src 'self' 'unsafe-inline' 'unsafe-eval' https://meet.example.org; "
            "style-src 'self' 'unsafe-inline'; img-src 'self' data: https:; font-src 'self'; connect-src 'self'; "
            "media-src 'self' https:; object-src 'none'; frame-src 'self' https://meet.example.org; base-uri 'self'; "
            "form-action 'self'");
  EXPECT_EQ(pipeline::permissions_policy("meet.example.org"),
            "camera=(self \"https://meet.example.org\"), microphone=(self \"https://meet.example.org\"), "
            "geolocation=()");
  EXPECT_EQ(pipeline::strict_transport_security(), "max-age=31536000; includeSubDomains");
  // A conference service on the loopback address (a local deployment or a stand-in) speaks plain http.
  EXPECT_NE(pipeline::content_security_policy("127.0.0.1:8443").find("frame-src 'self' http://127.0.0.1:8443;"),
            std::string::npos);
  // The two host names differ only after "localhost": the bare name gets http, while a longer name
  // that merely begins with it must keep https.
  EXPECT_NE(pipeline::content_security_policy("localhost").find("frame-src 'self' http://localhost;"), std::string::npos);
  EXPECT_NE(pipeline::content_security_policy("localhost.example.org").find("frame-src 'self' https://localhost.example.org;"),
            std::string::npos);
}

namespace {

// Finds an account for whatever id is asked and gives it the current value of role, so a test can
// change a user's stored role after the token was issued.
class Users : public auth::UserDirectory {
 public:
  std::string role = "TEACHER";
  std::optional<auth::UserAccount> find_by_email(const std::string&) override { return std::nullopt; }
  std::optional<auth::UserAccount> find_by_id(const std::string& id) override {
    return auth::UserAccount{id, "t@x.y", std::nullopt, role, std::nullopt};
  }
  void end_sessions(const std::string&) override {}
};

}  // namespace

TEST(Pipeline, AdminGuardRedirectsAndHeaders) {
  auto users = std::make_shared<Users>();
  auth::SessionService sessions("a-test-secret-that-is-long-enough-0123456789", users);
  // The process id keeps test runs going on at the same time from sharing, or deleting, each
  // other's switch file.
  auto dir = std::filesystem::temp_directory_path() / ("tavrel-admin-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  auto switch_file = dir / ".enabled";
  pipeline::RequestPipeline chain(sessions, nullptr, switch_file);

  auto token = sessions.issue({"u1", "t@x.y", std::nullopt, "ADMIN"}).first;
  auto request = [&](const std::string& path, bool signed_in) {
    http::Request req{http::Verb::get, path, 11};
    req.set(http::Field::host, "portal.test");
    if (signed_in) req.set(http::Field::cookie, "tavrel.session-token=" + token);
    return http::RequestContext(std::move(req), "127.0.0.1", false);
  };

  EXPECT_FALSE(chain.admin_switch_on());
  // An empty file is enough to turn the switch on. The temporary stream closes at the end of the
  // statement, so the file exists before the next check.
  std::ofstream(switch_file) << "";
  EXPECT_TRUE(chain.admin_switch_on());
  auto anonymous = request("/admin", false);
  // A response from before() ends the request there; an empty optional lets it go on. Someone with
  // no session is sent to the login page, while a signed-in user without the role goes to the
  // dashboard.
  EXPECT_EQ((*chain.before(anonymous))[http::Field::location], "http://portal.test/login");
  // The token says ADMIN, but the stored role is TEACHER now: the stored role decides.
  auto demoted = request("/admin/users", true);
  EXPECT_EQ((*chain.before(demoted))[http::Field::location], "http://portal.test/dashboard");
  users->role = "ADMIN";
  // The secret is the same as in the first service, so the token issued there is still accepted by
  // this one.
  auth::SessionService fresh("a-test-secret-that-is-long-enough-0123456789", users);
  pipeline::RequestPipeline chain2(fresh, nullptr, switch_file);
  auto admin = request("/admin/users", true);
  EXPECT_FALSE(chain2.before(admin));
  auto api = request("/api/admin/users", false);
  // The guard's redirects are for pages: an API path under admin passes this stage even without a
  // cookie.
  EXPECT_FALSE(chain2.before(api));
  // Without the switch an administrator still reaches the page, which explains that it is off.
  std::filesystem::remove(switch_file);
  auto switched_off = request("/admin", true);
  EXPECT_FALSE(chain2.before(switched_off));

  auto headers_of = [&](const std::string& path) {
    auto ctx = request(path, false);
    http::Response r = http::empty_response(200);
    chain.add_headers(ctx, r);
    return r;
  };
  EXPECT_EQ(headers_of("/api/health")["X-Frame-Options"], "DENY");
  // An empty string stands for a header that was not set: session endpoints under "/api/auth" and
  // image files go without these headers.
  EXPECT_EQ(headers_of("/api/auth/session")["X-Frame-Options"], "");
  EXPECT_EQ(headers_of("/dashboard/x.png")["Content-Security-Policy"], "");
  std::filesystem::remove_all(dir);
}

TEST(Pipeline, RateLimitsFollowTheConfiguredLimits) {
  Config config;
  config.redis_url = tavrel::testing::TestRedisServer::shared().url();
  // Both limits lie below the ten tries made for each path, so the number passed equals the limit
  // itself.
  config.rate_limit_per_minute = 3;
  config.rate_limit_strict_per_minute = 2;
  auto check = pipeline::make_rate_limit_check(config);
  // An address of its own for this run, so that buckets left by other runs in this minute don't count.
  const auto address = "198.51.100." + std::to_string(::getpid() % 250 + 1);
  auto passed = [&](const std::string& path) {
    int n = 0;
    for (int i = 0; i < 10; ++i) {
      http::RequestContext ctx(http::Request{http::Verb::get, path, 11}, address, false);
      // The check answers a response only for a refusal, so an empty answer counts as one passed
      // request.
      n += check(ctx) ? 0 : 1;
    }
    return n;
  };
  EXPECT_EQ(passed("/dashboard/student"), 3);
  // Two still pass after the ten page requests, because the sensitive path is counted in the
  // strict limiter's own bucket.
  EXPECT_EQ(passed("/api/users/me"), 2);
}
