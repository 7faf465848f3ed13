/*
 * Checks the limiter pair end to end, with log messages read back as evidence of what happened
 * inside. The parameterized fixture repeats its tests over a direct Redis connection and over the
 * REST bridge, while the plain tests cover settings, creation failures and stores that don't
 * answer. Time is passed in as a number based on kWindowStart, so window arithmetic gives exact
 * results without waiting. Since tests reuse the same times and addresses, they clear the database
 * wherever old buckets would change a count.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <map>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include "kv_rest_bridge.hpp"
#include "pipeline/rate_limit.hpp"
#include "redis/resp_client.hpp"
#include "silent_port.hpp"
#include "temp_folder.hpp"
#include "test_redis_server.hpp"
#include "test_window.hpp"

namespace {

using namespace tavrel::pipeline;
using tavrel::testing::KvRestBridge;
using tavrel::testing::SilentPort;
using tavrel::testing::TestRedisServer;

using tavrel::testing::kWindowStart;

// A logger writing to a temporary folder, with a way to read back the messages.
class CapturedLog {
 public:
  CapturedLog() : log_(options()) {}
  tavrel::Logger& logger() { return log_; }
  std::vector<boost::json::object> records() {
    // Messages must reach the file before it is read, so the logger is flushed first.
    log_.flush();
    std::vector<boost::json::object> result;
    for (const auto& line : readLines(folder_.path() / "combined.log")) {
      result.push_back(boost::json::parse(line).as_object());
    }
    return result;
  }
  int count(std::string_view message) {
    int n = 0;
    // The message must match in full, so a text that only begins the same way is not counted.
    for (const auto& record : records()) n += record.at("message").as_string() == message ? 1 : 0;
    return n;
  }

 private:
  tavrel::LoggerOptions options() {
    tavrel::LoggerOptions result;
    result.logDirectory = folder_.path();
    result.level = tavrel::LogLevel::debug;
    result.console = false;
    return result;
  }
  // Must stay declared before log_: members are built in this order, and options() needs the
  // folder's path while log_ is being constructed.
  TempFolder folder_;
  tavrel::Logger log_;
};

// The returned function owns the map, so it may outlive the caller. A name that is absent reads as
// unset, while a name mapped to an empty string is answered as an empty value; the desktop and
// bad-value tests rely on that difference.
RateLimiter::Environment environmentOf(std::map<std::string, std::string> values) {
  return [values = std::move(values)](std::string_view name) -> std::optional<std::string> {
    auto found = values.find(std::string(name));
    if (found == values.end()) return std::nullopt;
    return found->second;
  };
}

// The result holds views, not copies, so the strings passed in must live as long as the request;
// the tests pass literals.
RateLimitRequest request(std::string_view path, std::string_view clientAddress = "127.0.0.1") {
  return RateLimitRequest{path, clientAddress};
}

// ---- Against a real Redis, reached both ways -------------------------------------------------------

enum class Transport { resp, kvRest };

class RateLimitStore : public ::testing::TestWithParam<Transport> {
 protected:
  void SetUp() override {
    const auto& url = TestRedisServer::shared().url();
    // This connection belongs to the test itself and goes straight to Redis in both variants, for
    // clearing the database and inspecting buckets.
    redis = std::make_shared<tavrel::redis::RespClient>(tavrel::redis::parseRedisUrl(url),
                                                        tavrel::redis::RedisTimeouts{});
    // Without this, counts left by an earlier test for the same address and window would use up
    // part of the limit.
    redis->command({"FLUSHDB"});
    std::map<std::string, std::string> settings;
    if (GetParam() == Transport::resp) {
      settings["REDIS_URL"] = url;
    } else {
      // The bridge is given the same Redis address, so buckets written through it can be inspected
      // over the direct connection.
      bridge = std::make_unique<KvRestBridge>(url, "bridge-token");
      settings["KV_REST_API_URL"] = bridge->url();
      settings["KV_REST_API_TOKEN"] = "bridge-token";
    }
    RateLimiter::Options options;
    options.environment = environmentOf(settings);
    options.log = &log.logger();
    limiter = std::make_unique<RateLimiter>(options);
  }

  // Sends `count` requests and answers how many passed.
  int send(int count, const RateLimitRequest& req, std::int64_t now) {
    int passed = 0;
    // A refusal adds nothing to passed, but the loop goes on, so asking for more than the limit
    // also exercises the refused requests.
    for (int i = 0; i < count; ++i) passed += limiter->check(req, now) ? 0 : 1;
    return passed;
  }

  // Members are destroyed in reverse order, so the limiter goes first, before the bridge it talks
  // to and the log it holds a pointer to.
  CapturedLog log;
  std::shared_ptr<tavrel::redis::RedisClient> redis;
  std::unique_ptr<KvRestBridge> bridge;
  std::unique_ptr<RateLimiter> limiter;
};

TEST_P(RateLimitStore, HundredthPageRequestPassesAndTheNextIsRefused) {
  const auto now = kWindowStart + 1'000;
  EXPECT_EQ(send(100, request("/dashboard/student"), now), 100);
  const auto refusal = limiter->check(request("/dashboard/student"), now);
  ASSERT_TRUE(refusal.has_value());
  EXPECT_EQ(refusal->status, 429u);
  // One second into the window, 60000 - 1000 = 59000 ms are left, hence 59.
  EXPECT_EQ(refusal->body, R"({"error":"Rate limit exceeded","retryAfter":59})");
  EXPECT_EQ(log.count("SECURITY: Rate limit exceeded"), 0);  // pages are not security events

  // The bucket expires by itself: two windows and a second after the first increment.
  const auto ttl =
      redis->command({"PTTL", bucketKey(kStandardLimiter.keyPrefix, "127.0.0.1", windowIndex(now))});
  // PTTL answers a negative number for a missing key or one without expiry, so this also proves
  // that the bucket exists under the expected key. The upper bound is 2 * 60000 + 1000.
  EXPECT_GT(ttl.as_int64(), 0);
  EXPECT_LE(ttl.as_int64(), 121'000);
}

TEST_P(RateLimitStore, ApiRequestsCountOnce) {
  const auto now = kWindowStart + 5'000;
  // If an API request were counted twice, refusals would begin after the fiftieth.
  EXPECT_EQ(send(100, request("/api/health", "198.51.100.7"), now), 100);
  EXPECT_TRUE(limiter->check(request("/api/health", "198.51.100.7"), now).has_value());
  const auto records = log.records();
  ASSERT_FALSE(records.empty());
  // The refusal is the latest thing that happened, so its security event is the last record in the
  // file.
  const auto& security = records.back();
  EXPECT_EQ(security.at("message"), "SECURITY: Rate limit exceeded");
  EXPECT_EQ(security.at("ip"), "198.51.100.7");
  EXPECT_EQ(security.at("endpoint"), "/api/health");
}

TEST_P(RateLimitStore, StrictLimitKeepsItsOwnBuckets) {
  const auto now = kWindowStart + 1'000;
  // Ten page requests leave the sensitive paths untouched...
  EXPECT_EQ(send(10, request("/dashboard/student"), now), 10);
  EXPECT_EQ(send(10, request("/api/users/me"), now), 10);
  // ...which allow ten requests in all...
  EXPECT_TRUE(limiter->check(request("/api/students/fake-tests/generate"), now).has_value());
  // The refused paths differ from the one that used up the ten: the bucket key holds the client
  // address and not the path, so sensitive paths share one allowance.
  EXPECT_TRUE(limiter->check(request("/api/admin/users"), now).has_value());
  // ...and use none of the standard allowance.
  EXPECT_EQ(send(90, request("/dashboard/student"), now), 90);
  // The first 10 page requests and these 90 make 100, so this one is the 101st.
  EXPECT_TRUE(limiter->check(request("/dashboard/student"), now).has_value());
}

TEST_P(RateLimitStore, EachClientAddressHasItsOwnBuckets) {
  const auto now = kWindowStart + 1'000;
  EXPECT_EQ(send(100, request("/dashboard/student", "203.0.113.1"), now), 100);
  EXPECT_TRUE(limiter->check(request("/dashboard/student", "203.0.113.1"), now).has_value());
  // Same path and moment, another address: the first client's exhausted bucket must not affect the
  // second.
  EXPECT_FALSE(limiter->check(request("/dashboard/student", "203.0.113.2"), now).has_value());
}

TEST_P(RateLimitStore, PreviousWindowWeighsByItsOverlap) {
  EXPECT_EQ(send(100, request("/dashboard/student"), kWindowStart + 1'000), 100);
  // Half-way through the next window the previous hundred weigh fifty.
  const auto halfWay = kWindowStart + kRateLimitWindowMs + 30'000;
  // The weight is floor((1 - 30000 / 60000) * 100) = 50, which leaves room for 50 of the 60. The
  // ten refused ones must not raise the count: if they did, the next window would start with a
  // weight of 60 and let only 40 through.
  EXPECT_EQ(send(60, request("/dashboard/student"), halfWay), 50);
  // At the start of the window after that only those fifty count, in full; the first hundred don't.
  EXPECT_EQ(send(60, request("/dashboard/student"), kWindowStart + 2 * kRateLimitWindowMs), 50);
}

TEST_P(RateLimitStore, RetryAfterStaysBetweenOneAndSixtySeconds) {
  // The offsets cover both ends: 0 leaves the full 60 seconds, while 59001 and 59999 leave 999 ms
  // and 1 ms, which must be rounded up to 1 and not down to 0.
  for (const std::int64_t offset : {0, 1, 30'000, 59'001, 59'999}) {
    // The offsets fall in one window for one address, so the ten requests of the previous round
    // would otherwise still be counted.
    redis->command({"FLUSHDB"});
    const auto now = kWindowStart + 5 * kRateLimitWindowMs + offset;
    send(10, request("/api/users/me"), now);
    const auto refusal = limiter->check(request("/api/users/me"), now);
    ASSERT_TRUE(refusal.has_value()) << offset;
    for (const auto& [name, value] : refusal->headers) {
      if (name != "Retry-After") continue;
      EXPECT_GE(std::stoi(value), 1) << offset;
      EXPECT_LE(std::stoi(value), 60) << offset;
    }
  }
}

// The generator gives the variants readable names, so a failure shows which transport it came
// from.
INSTANTIATE_TEST_SUITE_P(BothWays, RateLimitStore, ::testing::Values(Transport::resp, Transport::kvRest),
                         [](const auto& info) { return info.param == Transport::resp ? "Resp" : "KvRest"; });

// ---- Set-up and failures ----------------------------------------------------------------------------

TEST(RateLimitSetUp, WithoutAStoreEveryRequestPasses) {
  CapturedLog log;
  // A REST address without its token doesn't count as a configured store. The empty braces give
  // the time-outs their type's own defaults instead of the 500 ms set in Options.
  RateLimiter limiter({environmentOf({{"KV_REST_API_URL", "http://127.0.0.1:1/"}}), {}, &log.logger()});
  EXPECT_FALSE(limiter.check(request("/dashboard/student"), kWindowStart).has_value());
  EXPECT_EQ(log.count("Rate limiting skipped - limiter not initialized"), 1);
}

TEST(RateLimitSetUp, DesktopBuildSkipsTheStoreEntirely) {
  CapturedLog log;
  const auto url = TestRedisServer::shared().url();
  // The desktop setting only has to be present, even with an empty value. A working Redis address
  // is given too, so that the skipping can't be put down to a missing store.
  RateLimiter limiter({environmentOf({{"DESKTOP_ENV_PLATFORM", ""}, {"REDIS_URL", url}}), {}, &log.logger()});
  // Twenty requests are twice the strict limit, so a limiter that counted them would refuse half.
  for (int i = 0; i < 20; ++i)
    EXPECT_FALSE(limiter.check(request("/api/users/me"), kWindowStart).has_value());
  EXPECT_EQ(log.count("Rate limiting skipped"), 20);
  tavrel::redis::RespClient redis(tavrel::redis::parseRedisUrl(url), {});
  // No bucket for this client and window shows that the store was not written to, which passing
  // requests alone would not prove.
  EXPECT_EQ(
      redis.command({"EXISTS", bucketKey(kStrictLimiter.keyPrefix, "127.0.0.1", windowIndex(kWindowStart))}),
      0);
}

TEST(RateLimitSetUp, LimitsComeFromTheSettingsAndBadValuesKeepTheDefaults) {
  const auto url = TestRedisServer::shared().url();
  tavrel::redis::RespClient redis(tavrel::redis::parseRedisUrl(url), {});
  struct Case {
    std::string standard, strict;
    int pagesAllowed, sensitiveAllowed, warnings;
  };
  // An empty value keeps the default silently. Zero, negative numbers, fractions, trailing letters
  // and a number as large as 99999999999 also keep it, but with one warning for each bad setting.
  for (const auto& c : std::vector<Case>{{"3", "2", 3, 2, 0},
                                         {"250", "", 250, 10, 0},
                                         {"0", "x", 100, 10, 2},
                                         {"12abc", "-5", 100, 10, 2},
                                         {"99999999999", "1.5", 100, 10, 2}}) {
    // The cases share address and window, so each needs an empty database to measure its own
    // limit.
    redis.command({"FLUSHDB"});
    CapturedLog log;
    RateLimiter limiter({environmentOf({{"REDIS_URL", url},
                                        {"RATE_LIMIT_PER_MINUTE", c.standard},
                                        {"RATE_LIMIT_STRICT_PER_MINUTE", c.strict}}),
                         {},
                         &log.logger()});
    // Counts the requests passed before the first refusal. The cap lies above the largest expected
    // limit, 250, so a limiter that never refuses ends the loop at 301 and fails the comparison.
    const auto passed = [&](std::string_view path) {
      int n = 0;
      while (n <= 300 && !limiter.check(request(path), kWindowStart + 1'000)) ++n;
      return n;
    };
    EXPECT_EQ(passed("/dashboard/student"), c.pagesAllowed) << c.standard;
    EXPECT_EQ(passed("/api/users/me"), c.sensitiveAllowed) << c.strict;
    // Settings are read once, at creation, so the warnings don't grow with the number of checks.
    EXPECT_EQ(log.count("Rate limit setting ignored"), c.warnings) << c.standard << " " << c.strict;
  }
}

TEST(RateLimitSetUp, FailedCreationIsLoggedOnceAndNeverRetried) {
  CapturedLog log;
  RateLimiter limiter(
      {environmentOf({{"REDIS_URL", "rediss://:secret-pw@cache.example:6380/0"}}), {}, &log.logger()});
  EXPECT_FALSE(limiter.check(request("/dashboard/student"), kWindowStart).has_value());
  EXPECT_FALSE(limiter.check(request("/dashboard/student"), kWindowStart).has_value());
  // Two checks but one message: the second finds the creation already done and doesn't repeat it.
  EXPECT_EQ(log.count("KV initialization failed:"), 1);
  for (const auto& record : log.records()) {
    // The whole record is searched, not only its message, so the password in the address may not
    // turn up in another field either.
    EXPECT_EQ(boost::json::serialize(record).find("secret-pw"), std::string::npos);
  }
}

TEST(RateLimitFailure, UnreachableOrSilentStoreLetsRequestsThrough) {
  SilentPort silent;
  for (const auto& settings : std::vector<std::map<std::string, std::string>>{
           {{"REDIS_URL", "redis://127.0.0.1:" + silent.portText() + "/0"}},
           {{"KV_REST_API_URL", "http://127.0.0.1:" + silent.portText() + "/"}, {"KV_REST_API_TOKEN", "t"}},
       }) {
    CapturedLog log;
    RateLimiter::Options options;
    options.environment = environmentOf(settings);
    options.timeouts = {std::chrono::milliseconds(200), std::chrono::milliseconds(200)};
    options.log = &log.logger();
    // With no pause, the second check asks the store again, which is why two error messages are
    // expected below.
    options.pauseAfterFailure = std::chrono::milliseconds(0);
    RateLimiter limiter(options);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(limiter.check(request("/api/health"), kWindowStart).has_value());
    EXPECT_FALSE(limiter.check(request("/api/users/me"), kWindowStart).has_value());
    // The time-out is 200 ms a call; the bound is loose so that a slow machine can't fail it.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
    EXPECT_EQ(log.count("Rate limiting error (KV not configured):"), 2);
  }
}

TEST(RateLimitFailure, StoreIsLeftAloneForAWhileAfterAFailure) {
  SilentPort silent;
  CapturedLog log;
  RateLimiter::Options options;
  options.environment = environmentOf({{"REDIS_URL", "redis://127.0.0.1:" + silent.portText() + "/0"}});
  options.timeouts = {std::chrono::milliseconds(200), std::chrono::milliseconds(200)};
  options.log = &log.logger();
  // The pause is measured on the steady clock, not with the time passed to check(), and an hour is
  // far longer than the test runs.
  options.pauseAfterFailure = std::chrono::hours(1);
  RateLimiter limiter(options);
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(limiter.check(request("/api/health"), kWindowStart).has_value());
  EXPECT_EQ(log.count("Rate limiting error (KV not configured):"), 1);
  // Of the five requests, the first waits for the store and fails; the other four pass without
  // asking it.
  EXPECT_EQ(log.count("Rate limiting skipped - store unavailable"), 4);
}

}  // namespace
