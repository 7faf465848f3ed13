// Sign-in, sessions and sign-out against the real server.
#include <gtest/gtest.h>

#include "support/http_client.hpp"
#include "support/server_process.hpp"

using namespace tavrel;
using tavrel::testing::HttpClient;
using tavrel::testing::ServerProcess;

namespace {

// The tests share one server and Ana's account, so none may change her password, name or role.
// Each test makes its own HttpClient, which keeps cookies from passing between them.
class AuthFlow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    server_ = new ServerProcess();
    server_->create_user("ana@example.com", "secret-pass", "TEACHER", "Ana");
  }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }
  static ServerProcess* server_;
};

ServerProcess* AuthFlow::server_ = nullptr;

// Reads the client's own cookie jar rather than a response. An empty result means the client holds
// no session, whether the cookie was never set or has been cleared.
std::string session_cookie(HttpClient& client) {
  for (auto& [k, v] : client.cookies()) {
    if (k == "tavrel.session-token") return v;
  }
  return "";
}

}  // namespace

TEST_F(AuthFlow, SignInReadSessionAndSignOut) {
  HttpClient client(server_->port());
  ASSERT_TRUE(client.sign_in("ana@example.com", "secret-pass"));
  auto session = HttpClient::json(client.get("/api/auth/session"));
  ASSERT_TRUE(session.is_object());
  EXPECT_EQ(session.at("user").at("email"), "ana@example.com");
  EXPECT_EQ(session.at("user").at("role"), "TEACHER");
  EXPECT_EQ(session.at("user").at("name"), "Ana");
  // at() throws on a missing key, so the session must carry "image" with an explicit null.
  EXPECT_TRUE(session.at("user").at("image").is_null());
  // The expiry changes with every run, so only the length of its text is checked.
  EXPECT_EQ(session.at("expires").as_string().size(), 24u);

  // Without the JSON flag, the sign-out answers with a redirect and clears the cookie.
  auto token = client.csrf_token();
  auto res = client.post_form("/api/auth/signout", {{"csrfToken", token}});
  EXPECT_EQ(res.result_int(), 302u);
  EXPECT_TRUE(session_cookie(client).empty());
  EXPECT_TRUE(HttpClient::json(client.get("/api/auth/session")).is_null());
}

TEST_F(AuthFlow, EveryFailureLooksTheSameAndSetsNoCookie) {
  struct Case {
    const char* email;
    const char* password;
  } cases[] = {{"ana@example.com", "wrong"},
               {"Ana@example.com", "wrong"},  // the account found by its address read as stored, wrong password
               {"ana@example.co", "secret-pass"},  // a different address is a different (missing) account
               {"nobody@example.com", "secret-pass"},
               {"", "secret-pass"},
               {"ana@example.com", ""},
               {"' OR 1=1 --", "x"}};
  // Each case gets a fresh client, so no cookie carries over. Because the form asks for JSON, a
  // failed sign-in still answers 200 and shows only in the url, which must read the same for an
  // unknown address as for a wrong password.
  for (auto& c : cases) {
    HttpClient client(server_->port());
    auto token = client.csrf_token();
    auto res = client.post_form(
        "/api/auth/callback/credentials",
        {{"email", c.email}, {"password", c.password}, {"csrfToken", token}, {"json", "true"}});
    EXPECT_EQ(res.result_int(), 200u) << c.email;
    auto url = std::string(HttpClient::json(res).at("url").as_string());
    EXPECT_NE(url.find("/login?error=CredentialsSignin&code=credentials"), std::string::npos) << url;
    EXPECT_TRUE(session_cookie(client).empty()) << c.email;
  }
  // The e-mail is read as registration stores it (trimmed, in lower case): the address typed in
  // another case is the same account, and with the right password it signs in as that account.
  HttpClient client(server_->port());
  ASSERT_TRUE(client.sign_in(" Ana@Example.COM ", "secret-pass"));
  auto session = HttpClient::json(client.get("/api/auth/session"));
  ASSERT_TRUE(session.is_object());
  EXPECT_EQ(session.at("user").at("email"), "ana@example.com");
}

TEST_F(AuthFlow, WrongCsrfTokenIsRefused) {
  HttpClient client(server_->port());
  // Called for its effect: the client now holds a CSRF cookie, so the post below fails because the
  // token does not match it, not because the cookie is missing.
  client.csrf_token();
  auto res = client.post_form("/api/auth/callback/credentials", {{"email", "ana@example.com"},
                                                                 {"password", "secret-pass"},
                                                                 {"csrfToken", "not-the-token"},
                                                                 {"json", "true"}});
  // The password is right, so the refusal comes from the token alone. With the JSON flag it is a
  // 403 with the reason in the body; without it, as further down, a redirect with the reason in
  // the location.
  EXPECT_EQ(res.result_int(), 403u);
  EXPECT_NE(res.body().find("MissingCSRF"), std::string::npos);
  EXPECT_TRUE(session_cookie(client).empty());

  // No CSRF cookie at all: also refused, and a redirect when JSON is not asked for.
  HttpClient bare(server_->port());
  res = bare.post_form("/api/auth/callback/credentials",
                       {{"email", "ana@example.com"}, {"password", "secret-pass"}, {"csrfToken", "x"}});
  EXPECT_EQ(res.result_int(), 302u);
  EXPECT_NE(std::string(res[http::Field::location]).find("error=MissingCSRF"), std::string::npos);
}

TEST_F(AuthFlow, TamperedForgedOrGarbageCookiesGiveNoSession) {
  HttpClient client(server_->port());
  ASSERT_TRUE(client.sign_in("ana@example.com", "secret-pass"));
  std::string good = session_cookie(client);
  std::string tampered = good;
  // Swaps the fifth character from the end, index 95 in a token of 100. An 'A' becomes 'B' and
  // anything else becomes 'A', so the token is sure to differ while keeping its length.
  tampered[tampered.size() - 5] = tampered[tampered.size() - 5] == 'A' ? 'B' : 'A';
  // Besides the altered token: a plain word, an empty value, an oversized one, and one with five
  // dot-separated parts. Each must read as signed out, with 200 and null, not as an error.
  for (std::string bad : {tampered, std::string("garbage"), std::string(""), std::string(5000, 'x'),
                          std::string("a.b.c.d.e")}) {
    HttpClient other(server_->port());
    other.cookies()["tavrel.session-token"] = bad;
    auto res = other.get("/api/auth/session");
    EXPECT_EQ(res.result_int(), 200u);
    EXPECT_EQ(res.body(), "null");
  }
  // The same token from a server with another secret does not open.
  tavrel::testing::ServerOptions options;
  options.env["SESSION_SECRET"] = "a-completely-different-secret-0123456789";
  ServerProcess other_server(options);
  HttpClient foreign(other_server.port());
  // This is the unaltered token, so a null session here cannot be blamed on a damaged cookie.
  foreign.cookies()["tavrel.session-token"] = good;
  EXPECT_EQ(foreign.get("/api/auth/session").body(), "null");
}

TEST_F(AuthFlow, SessionReadSlidesTheExpiry) {
  HttpClient client(server_->port());
  ASSERT_TRUE(client.sign_in("ana@example.com", "secret-pass"));
  // Taken before the session read, because that read replaces the cookie in the client's jar.
  std::string first = session_cookie(client);
  auto res = client.get("/api/auth/session");
  // Only the leading digits are matched, so 2592000 and 2591999 both pass and a second lost on the
  // way does not matter.
  EXPECT_NE(std::string(res[http::Field::set_cookie]).find("Max-Age=259"), std::string::npos);
  EXPECT_NE(session_cookie(client), first);  // re-issued
}

TEST_F(AuthFlow, CallbackUrlStaysOnThisSite) {
  // A path on this site is kept, while a full address elsewhere falls back to "/". The third case
  // begins with a slash like a path, but browsers read "//" as the start of another host.
  struct Case {
    const char* requested;
    const char* expected_path;
  } cases[] = {{"/dashboard", "/dashboard"}, {"https://evil.example/", "/"}, {"//evil.example/x", "/"}};
  for (auto& c : cases) {
    HttpClient client(server_->port());
    auto token = client.csrf_token();
    auto res = client.post_form("/api/auth/callback/credentials", {{"email", "ana@example.com"},
                                                                   {"password", "secret-pass"},
                                                                   {"csrfToken", token},
                                                                   {"callbackUrl", c.requested},
                                                                   {"json", "true"}});
    // The answer gives an absolute address, so the expected one is built with the port this server
    // was given.
    std::string expected = "http://127.0.0.1:" + std::to_string(server_->port()) + c.expected_path;
    EXPECT_EQ(HttpClient::json(res).at("url"), expected.c_str()) << c.requested;
  }
}

TEST_F(AuthFlow, NothingSecretReachesTheLogs) {
  HttpClient client(server_->port());
  ASSERT_TRUE(client.sign_in("ana@example.com", "secret-pass"));
  std::string logs = server_->read_log("logs/combined.log");
  // Shows that the sign-in did reach this log; without it, the absence checks below would pass on
  // an empty file.
  EXPECT_NE(logs.find("User authenticated successfully"), std::string::npos);
  EXPECT_EQ(logs.find("secret-pass"), std::string::npos);
  EXPECT_EQ(logs.find("test-session-secret"), std::string::npos);
  // An empty cookie cannot slip through here: searching for "" finds position 0, which fails the
  // check.
  EXPECT_EQ(logs.find(session_cookie(client)), std::string::npos);
}

TEST(ServerStart, RefusesToStartWithoutTheSessionSecret) {
  // env -u removes a secret inherited from the test's own environment. The process id gives each
  // run its own database file, and 2>&1 is needed because popen reads only standard output.
  std::string cmd = "cd /tmp && env -u SESSION_SECRET DATABASE_URL=file:/tmp/tavrel-nosecret-" +
                    std::to_string(::getpid()) + ".db " + ServerProcess::binary() + " serve --port 0 2>&1";
  FILE* pipe = popen(cmd.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string out;
  char buf[512];
  while (fgets(buf, sizeof buf, pipe)) out += buf;
  int status = pclose(pipe);
  // The exit status alone could come from another failure, such as a binary that cannot be run, so
  // the message is checked as well.
  EXPECT_NE(WEXITSTATUS(status), 0);
  EXPECT_NE(out.find("SESSION_SECRET is missing"), std::string::npos) << out;
}
