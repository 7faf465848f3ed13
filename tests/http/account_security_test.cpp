// Account safety against the real server: password guessing slows down per account and address (never
// locking the owner out), the bcrypt limit is enforced, e-mails sign in as typed at registration,
// sign-out ends this session (sign-out everywhere and password changes all of them) for real, sessions
// carry the stored role, and pages of other sites cannot act here.
#include "api_test_helpers.hpp"

using namespace tavrel;
using namespace tavrel::testing;
using boost::json::object;

namespace {

class AccountSecurity : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ServerOptions options;
    // Behind a trusted proxy, so that requests can come from several client addresses.
    options.env = {{"PUBLIC_BASE_URL", "https://portal.example.org/"}, {"TRUST_PROXY", "1"}};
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

http::Response sign_in_answer(HttpClient& client, const std::string& email, const std::string& password,
                              const std::string& from_address = "192.0.2.1") {
  auto token = client.csrf_token();
  return client.post_form("/api/auth/callback/credentials",
                          {{"email", email}, {"password", password}, {"csrfToken", token}, {"json", "true"}},
                          {{"X-Forwarded-For", from_address}});
}

bool has_session_cookie(const HttpClient& client) {
  for (auto& [name, value] : client.cookies()) {
    if (name.find("session-token") != std::string::npos && !value.empty()) return true;
  }
  return false;
}

}  // namespace

TEST_F(AccountSecurity, WrongPasswordsSlowDownThatAddressOnlyAndNeverLockTheOwnerOut) {
  world().server().create_user("guessed@example.com", "right-password", "STUDENT", "Guessed");
  world().server().create_user("bystander@example.com", "right-password", "STUDENT", "Bystander");
  struct Case {
    const char* guesser;
    const char* guesser_again;  // the same client address (an IPv6 network counts as one)
    const char* owner;
  } cases[] = {{"203.0.113.7", "203.0.113.7", "198.51.100.20"},
               {"2001:db8:1:2::7", "2001:db8:1:2:ffff::1", "2001:db8:1:3::1"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.guesser);
    HttpClient guesser(world().server().port());
    for (int i = 0; i < 5; ++i) {
      auto res = sign_in_answer(guesser, "guessed@example.com", "guess-" + std::to_string(i), c.guesser);
      ASSERT_EQ(status_of(res), 200u);
      ASSERT_NE(res.body().find("CredentialsSignin"), std::string::npos);
    }
    // Now that address waits before trying again, even with the right password, and is told how long.
    auto refused = sign_in_answer(guesser, "Guessed@Example.com", "right-password", c.guesser_again);
    EXPECT_EQ(status_of(refused), 429u);
    const std::string wait(refused[http::Field::retry_after]);
    ASSERT_FALSE(wait.empty());
    EXPECT_GE(std::stoi(wait), 1);
    EXPECT_LE(std::stoi(wait), 30);
    EXPECT_NE(refused.body().find("error=TooManyAttempts"), std::string::npos) << refused.body();
    EXPECT_NE(refused.body().find("retryAfter=" + wait), std::string::npos) << refused.body();
    EXPECT_FALSE(has_session_cookie(guesser));
    // The owner, elsewhere, signs in as usual; so do other accounts from the guesser's address.
    HttpClient owner(world().server().port());
    EXPECT_EQ(status_of(sign_in_answer(owner, "guessed@example.com", "right-password", c.owner)), 200u);
    EXPECT_TRUE(has_session_cookie(owner));
    HttpClient neighbour(world().server().port());
    EXPECT_EQ(status_of(sign_in_answer(neighbour, "bystander@example.com", "right-password", c.guesser)), 200u);
    EXPECT_TRUE(has_session_cookie(neighbour));
  }
}

TEST_F(AccountSecurity, AnEmailSignsInAsItWasTypedAtRegistration) {
  auto anonymous = world().anonymous();
  auto res = anonymous.post_json(
      "/api/users", object{{"email", "  Mixed.Case@Example.ORG "}, {"name", "Mixed"}, {"password", "typed-password"}});
  ASSERT_EQ(status_of(res), 201u) << res.body();
  EXPECT_TRUE(world().store().user().find_by_email("mixed.case@example.org").has_value());
  for (const char* typed : {"  Mixed.Case@Example.ORG ", "mixed.case@example.org", "MIXED.CASE@EXAMPLE.ORG\t"}) {
    HttpClient client(world().server().port());
    EXPECT_TRUE(client.sign_in(typed, "typed-password")) << typed;
  }
  // The same address typed differently is the same account.
  res = anonymous.post_json("/api/users",
                            object{{"email", "mixed.case@EXAMPLE.org"}, {"name", "Again"}, {"password", "other-password"}});
  EXPECT_EQ(status_of(res), 409u) << res.body();
}

// An account made on the command line is stored as registration stores it; one stored before addresses
// were normalised still signs in with its address exactly as stored.
TEST_F(AccountSecurity, CommandLineAndEarlierAccountsSignInByTheirAddress) {
  world().server().create_user("  Console.User@Example.COM ", "console-password", "STUDENT", "Console");
  EXPECT_TRUE(world().store().user().find_by_email("console.user@example.com").has_value());
  for (const char* typed : {"Console.User@Example.COM", "console.user@example.com"}) {
    HttpClient client(world().server().port());
    EXPECT_TRUE(client.sign_in(typed, "console-password")) << typed;
  }
  auto res = world().anonymous().post_json(
      "/api/users", object{{"email", "CONSOLE.user@example.com"}, {"name", "Again"}, {"password", "other-password"}});
  EXPECT_EQ(status_of(res), 409u) << res.body();

  world().server().create_user("earlier@example.com", "earlier-password", "STUDENT", "Earlier");
  auto earlier = world().store().user().find_by_email("earlier@example.com");
  ASSERT_TRUE(earlier.has_value());
  earlier->email = "Earlier.Account@Example.com";
  world().store().user().update(*earlier);
  HttpClient client(world().server().port());
  EXPECT_TRUE(client.sign_in("Earlier.Account@Example.com", "earlier-password"));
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

TEST_F(AccountSecurity, SignOutEndsThisSessionEvenForACopiedCookieAndEverywhereEndsAll) {
  auto& ana = world().as("signout-ana");
  const auto email = world().store().user().find(world().id_of("signout-ana"))->email;
  HttpClient copy = copy_of(ana);
  HttpClient phone(world().server().port());
  ASSERT_TRUE(phone.sign_in(email, "password-signout-ana"));
  ASSERT_TRUE(has_session(copy));
  auto res = ana.post_form("/api/auth/signout", {{"csrfToken", ana.csrf_token()}, {"json", "true"}});
  ASSERT_EQ(status_of(res), 200u);
  EXPECT_FALSE(has_session(ana));
  EXPECT_FALSE(has_session(copy));
  EXPECT_EQ(status_of(copy.get("/api/users/me")), 401u);
  // The session on the other device goes on.
  EXPECT_TRUE(has_session(phone));

  // Signing out everywhere ends every session of the account, only with a matching CSRF token.
  HttpClient laptop(world().server().port());
  ASSERT_TRUE(laptop.sign_in(email, "password-signout-ana"));
  res = phone.post_form("/api/auth/signout/everywhere", {{"csrfToken", "forged"}, {"json", "true"}});
  EXPECT_EQ(status_of(res), 403u);
  EXPECT_TRUE(has_session(phone));
  res = phone.post_form("/api/auth/signout/everywhere", {{"csrfToken", phone.csrf_token()}, {"json", "true"}});
  ASSERT_EQ(status_of(res), 200u) << res.body();
  EXPECT_FALSE(has_session(phone));
  EXPECT_FALSE(has_session(laptop));
  // Signing in again gives a working session.
  HttpClient again(world().server().port());
  EXPECT_TRUE(again.sign_in(email, "password-signout-ana"));
  EXPECT_TRUE(has_session(again));
}

TEST_F(AccountSecurity, ADemotedAccountsSessionsCarryTheStoredRole) {
  auto& admin = world().as("role-admin", "ADMIN");
  auto& teacher = world().as("role-teacher", "TEACHER");
  ASSERT_EQ(text_of(body_of(teacher.get("/api/auth/session")).at("user"), "role"), "TEACHER");
  const auto id = world().id_of("role-teacher");
  auto res = admin.post_json(
      "/api/admin/users/" + id,
      object{{"name", "Demoted"}, {"email", world().store().user().find(id)->email}, {"role", "STUDENT"}},
      http::Verb::put);
  ASSERT_EQ(status_of(res), 200u) << res.body();
  // The session read (and the token it re-issues) says STUDENT at once; so does the next read.
  EXPECT_EQ(text_of(body_of(teacher.get("/api/auth/session")).at("user"), "role"), "STUDENT");
  EXPECT_EQ(text_of(body_of(teacher.get("/api/auth/session")).at("user"), "role"), "STUDENT");
  EXPECT_EQ(status_of(teacher.get("/api/teacher/struggling-students")), 403u);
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
