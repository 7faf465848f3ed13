/*
 * Checks cookie splitting and SessionService mostly by round trips: the service sets cookies on a
 * response, cookies_of collects them, and with_cookies builds the request that the service reads
 * back. FakeUsers holds the accounts in memory, where a test can add or remove them while a
 * service is using them.
 */
#include <gtest/gtest.h>

#include "auth/session.hpp"
#include "auth/token.hpp"
#include "core/responses.hpp"

using namespace tavrel::auth;
using namespace tavrel::http;

namespace {

class FakeUsers : public UserDirectory {
 public:
  std::map<std::string, UserAccount> by_id;
  std::optional<UserAccount> find_by_email(const std::string& email) override {
    for (auto& [id, u] : by_id)
      if (u.email == email) return u;
    return std::nullopt;
  }
  std::optional<UserAccount> find_by_id(const std::string& id) override {
    auto it = by_id.find(id);
    if (it == by_id.end()) return std::nullopt;
    return it->second;
  }
  // at() throws for an unknown id, where operator[] would quietly create an account.
  void end_sessions(const std::string& id) override { ++by_id.at(id).session_epoch; }
};

// Keeps each cookie's name=value and drops the attributes after the first semicolon, as a browser
// does when sending it back. A string without a semicolon is taken whole, so tests can also pass
// handmade cookies.
RequestContext with_cookies(const std::vector<std::string>& set_cookies) {
  Request req{Verb::get, "/api/auth/session", 11};
  std::string header;
  for (auto& c : set_cookies) {
    if (!header.empty()) header += "; ";
    header += c.substr(0, c.find(';'));
  }
  req.set(Field::cookie, header);
  return RequestContext(std::move(req), "127.0.0.1", false);
}

std::vector<std::string> cookies_of(const Response& res) {
  std::vector<std::string> out;
  // Stops at the first field of another name, so it counts on the Set-Cookie fields lying next to
  // each other.
  for (auto it = res.find(Field::set_cookie); it != res.end() && it->name() == Field::set_cookie; ++it)
    out.emplace_back(it->value());
  return out;
}

}  // namespace

TEST(CookieChunks, SplitsAtTheChunkSize) {
  EXPECT_EQ(split_cookie_value("abc").size(), 1u);
  // 2 * 3936 + 1 = 7873 characters give chunks of 3936, 3936 and 1.
  auto chunks = split_cookie_value(std::string(kCookieChunkSize * 2 + 1, 'x'));
  ASSERT_EQ(chunks.size(), 3u);
  EXPECT_EQ(chunks[0].size(), kCookieChunkSize);
  EXPECT_EQ(chunks[2].size(), 1u);
}

TEST(SessionService, IssuedTokenReadsBackAndChunkedTokenJoins) {
  auto users = std::make_shared<FakeUsers>();
  users->by_id["u1"] = {"u1", "a@b.c", std::string("Ana"), "TEACHER", std::nullopt};
  SessionService sessions("a-test-secret-that-is-long-enough-0123456789", users);
  auto [token, expires] = sessions.issue({"u1", "a@b.c", std::string("Ana"), "TEACHER"});

  Response res = empty_response(200);
  sessions.set_session_cookie(res, with_cookies({}), token, expires);
  auto ctx = with_cookies(cookies_of(res));
  auto session = sessions.auth(ctx);
  ASSERT_TRUE(session);
  EXPECT_EQ(session->user.role, "TEACHER");
  EXPECT_EQ(session->to_json().at("user").at("image"), nullptr);

  // A long token travels in numbered chunks; reading joins them in order.
  std::string long_token = token + std::string(kCookieChunkSize * 2, 'x');
  Response chunked = empty_response(200);
  sessions.set_session_cookie(chunked, with_cookies({}), long_token, expires);
  auto set = cookies_of(chunked);
  // The padding fills two chunks' worth, and the token adds between 1 and 3936 characters, which
  // makes three cookies.
  ASSERT_EQ(set.size(), 3u);
  EXPECT_EQ(set[0].rfind("tavrel.session-token.0=", 0), 0u);

  // A deleted account's token stops working.
  users->by_id.clear();
  auto later = with_cookies(cookies_of(res));
  // A new service starts with an empty account cache, so it must ask the directory; the first one
  // may still remember the account from the read above. The same secret lets it open the token.
  SessionService fresh("a-test-secret-that-is-long-enough-0123456789", users);
  EXPECT_FALSE(fresh.auth(later));
}

TEST(SessionService, CsrfCookieValidation) {
  auto users = std::make_shared<FakeUsers>();
  SessionService sessions("a-test-secret-that-is-long-enough-0123456789", users);
  Response res = empty_response(200);
  std::string token = sessions.set_new_csrf_cookie(res, with_cookies({}));
  auto ctx = with_cookies(cookies_of(res));
  EXPECT_EQ(sessions.csrf_token_from_cookie(ctx), token);
  EXPECT_TRUE(sessions.csrf_matches(ctx, token));
  EXPECT_FALSE(sessions.csrf_matches(ctx, token + "0"));
  EXPECT_FALSE(sessions.csrf_matches(ctx, ""));
  // The token part equals the submitted one, so only the check of the hash part can refuse this
  // cookie. %7C is a percent-encoded "|".
  auto forged = with_cookies({"tavrel.csrf-token=" + token + "%7Cdeadbeef"});
  EXPECT_FALSE(sessions.csrf_matches(forged, token));
}

// Expiries at the ends of the 64-bit range are read without overflow: the far past is expired, and one
// whose milliseconds do not fit is no expiry.
TEST(SessionService, ExpiryAtTheRangeEndsIsNoSession) {
  const std::string secret = "a-test-secret-that-is-long-enough-0123456789";
  auto users = std::make_shared<FakeUsers>();
  users->by_id["u1"] = {"u1", "a@b.c", std::string("Ana"), "TEACHER", std::nullopt};
  SessionService sessions(secret, users);
  TokenCodec codec(secret);
  auto session_with_expiry = [&](std::int64_t exp) {
    // Encrypts the claims directly, because issue() chooses the expiry itself.
    auto ctx = with_cookies({SessionService::cookie_names(false).session + "=" +
                             codec.encrypt({{"sub", "u1"}, {"role", "TEACHER"}, {"exp", exp}, {"sep", 0}})});
    return sessions.auth(ctx);
  };
  // An expiry one hour ahead must pass first, so that the refusals below come from the expiry
  // alone.
  EXPECT_TRUE(session_with_expiry(now_ms() / 1000 + 3600));
  // Expiries are in seconds: the first two and the minimum leave the 64-bit range when multiplied
  // by 1000, while -1 becomes -1000 ms, which fits and is long past.
  for (const std::int64_t exp : {std::numeric_limits<std::int64_t>::max(), std::int64_t{999999999000000000},
                                 std::numeric_limits<std::int64_t>::min(), std::int64_t{-1}})
    EXPECT_FALSE(session_with_expiry(exp)) << exp;
}
