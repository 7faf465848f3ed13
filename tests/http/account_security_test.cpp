// Account safety against the real server: password guessing is limited per account, the bcrypt
// limit is enforced, sign-out and password changes end sessions for real, and pages of other sites
// cannot act here.
#include "api_test_helpers.hpp"

using namespace tavrel;
using namespace tavrel::testing;
using boost::json::object;

namespace {

class AccountSecurity : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ServerOptions options;
    options.env = {{"PUBLIC_BASE_URL", "https://portal.example.org/"}};
    world_ = new SeededServer(options);
  }
  static void TearDownTestSuite() {
    delete world_;
    world_ = nullptr;
  }
  static SeededServer& world() { return *world_; }
  static std::string own_origin() { return "http://127.0.0.1:" + std::to_string(world().server().port()); }

  // A second client holding a copy of `client`'s cookies (a stolen or left-behind session).
  static HttpClient copy_of(const HttpClient& client) {
    HttpClient copy(client.port());
    copy.cookies() = client.cookies();
    return copy;
  }

  static bool has_session(HttpClient& client) { return body_of(client.get("/api/auth/session")).is_object(); }

  static SeededServer* world_;
};

SeededServer* AccountSecurity::world_ = nullptr;

http::Response sign_in_answer(HttpClient& client, const std::string& email, const std::string& password) {
  auto token = client.csrf_token();
  return client.post_form("/api/auth/callback/credentials",
                          {{"email", email}, {"password", password}, {"csrfToken", token}, {"json", "true"}});
}

}  // namespace

TEST_F(AccountSecurity, RepeatedWrongPasswordsLockOnlyThatAccount) {
  world().server().create_user("guessed@example.com", "right-password", "STUDENT", "Guessed");
  world().server().create_user("bystander@example.com", "right-password", "STUDENT", "Bystander");
  HttpClient guesser(world().server().port());
  for (int i = 0; i < 10; ++i) {
    auto res = sign_in_answer(guesser, "guessed@example.com", "guess-" + std::to_string(i));
    ASSERT_EQ(status_of(res), 200u);
    ASSERT_NE(res.body().find("CredentialsSignin"), std::string::npos);
  }
  // Now even the right password is turned away, with its own reason.
  auto locked = sign_in_answer(guesser, "guessed@example.com", "right-password");
  EXPECT_EQ(status_of(locked), 429u);
  EXPECT_NE(locked.body().find("TooManyAttempts"), std::string::npos) << locked.body();
  HttpClient owner(world().server().port());
  EXPECT_FALSE(owner.sign_in("guessed@example.com", "right-password"));
  // Other accounts sign in as usual, from the same address too.
  EXPECT_TRUE(guesser.sign_in("bystander@example.com", "right-password"));
}

TEST_F(AccountSecurity, PasswordsBeyondBcryptsSeventyTwoBytesAreRefused) {
  auto anonymous = world().anonymous();
  const std::string base(72, 'p');
  auto res = anonymous.post_json(
      "/api/users",
      object{{"email", "long-pass@example.com"}, {"name", "Long"}, {"password", base + "-more"}});
  EXPECT_EQ(status_of(res), 400u) << res.body();
  EXPECT_NE(res.body().find("72 bytes"), std::string::npos) << res.body();
  // Multi-byte letters count by their bytes: 40 of "č" are 80 bytes.
  std::string accents;
  for (int i = 0; i < 40; ++i) accents += "\xc4\x8d";
  res = anonymous.post_json(
      "/api/users", object{{"email", "accent-pass@example.com"}, {"name", "Accent"}, {"password", accents}});
  EXPECT_EQ(status_of(res), 400u) << res.body();
  // Exactly 72 bytes is fine, and signs in with exactly that password only.
  res = anonymous.post_json(
      "/api/users", object{{"email", "exact-pass@example.com"}, {"name", "Exact"}, {"password", base}});
  ASSERT_EQ(status_of(res), 201u) << res.body();
  HttpClient client(world().server().port());
  EXPECT_TRUE(client.sign_in("exact-pass@example.com", base));
}

TEST_F(AccountSecurity, SignOutEndsTheSessionEvenForACopiedCookie) {
  auto& ana = world().as("signout-ana");
  HttpClient copy = copy_of(ana);
  ASSERT_TRUE(has_session(copy));
  auto res = ana.post_form("/api/auth/signout", {{"csrfToken", ana.csrf_token()}, {"json", "true"}});
  ASSERT_EQ(status_of(res), 200u);
  EXPECT_FALSE(has_session(ana));
  EXPECT_FALSE(has_session(copy));
  EXPECT_EQ(status_of(copy.get("/api/users/me")), 401u);
  // Signing in again gives a working session.
  HttpClient again(world().server().port());
  EXPECT_TRUE(again.sign_in(world().store().user().find(world().id_of("signout-ana"))->email,
                            "password-signout-ana"));
  EXPECT_TRUE(has_session(again));
}

TEST_F(AccountSecurity, APasswordChangeEndsTheAccountsSessions) {
  auto& admin = world().as("pw-admin", "ADMIN");
  auto& bor = world().as("pw-bor");
  ASSERT_TRUE(has_session(bor));
  const auto id = world().id_of("pw-bor");
  const auto email = world().store().user().find(id)->email;
  auto res = admin.post_json(
      "/api/admin/users/" + id,
      object{{"name", "Bor"}, {"email", email}, {"role", "STUDENT"}, {"password", "brand-new-pass"}},
      http::Verb::put);
  ASSERT_EQ(status_of(res), 200u) << res.body();
  EXPECT_FALSE(has_session(bor));
  HttpClient fresh(world().server().port());
  EXPECT_TRUE(fresh.sign_in(email, "brand-new-pass"));
  // The administrator's own session is untouched.
  EXPECT_TRUE(has_session(admin));
}

TEST_F(AccountSecurity, PagesOfOtherSitesCannotActOrOpenSockets) {
  auto& ana = world().as("origin-ana");
  const object note{{"role", "user"}, {"content", "a note"}};
  auto post_from = [&](const std::string& origin) {
    std::map<std::string, std::string> headers{{"Content-Type", "application/json"}};
    if (!origin.empty()) headers["Origin"] = origin;
    return status_of(ana.request(http::Verb::post, "/api/ai/chat", boost::json::serialize(note), headers));
  };
  EXPECT_EQ(post_from("https://evil.example"), 403u);
  EXPECT_EQ(post_from("null"), 403u);
  EXPECT_EQ(post_from(own_origin()), 201u);
  EXPECT_EQ(post_from("https://portal.example.org"), 201u);  // PUBLIC_BASE_URL
  EXPECT_EQ(post_from(""), 201u);                            // programs send no Origin
  // Reading is not changing: a foreign page's GET still gets the usual answer (the browser keeps it
  // from the page).
  EXPECT_EQ(status_of(ana.get("/api/ai/chat", {{"Origin", "https://evil.example"}})), 200u);

  // The real-time channel's handshake.
  const std::string handshake = "/socket.io/?EIO=4&transport=polling";
  EXPECT_EQ(status_of(ana.get(handshake, {{"Origin", "https://evil.example"}})), 403u);
  EXPECT_EQ(status_of(ana.get(handshake, {{"Origin", own_origin()}})), 200u);
}
